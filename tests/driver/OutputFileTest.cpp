// Writing an output whole: what is at the path afterwards, and what is never touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/OutputFile.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The names in the folder, so that a temporary file left behind shows.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  // Directory iteration has no specified order, so the names are sorted before they are returned;
  // the lists that the tests compare with must be in sorted order too, such as copy.bin before
  // out.bin.
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The mode of the path itself: lstat does not follow a link. The value holds the file type as well
// as the permissions, so callers mask it with 07777 or pass it to the S_IS macros. If lstat fails,
// the expectation records it and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Runs the write and returns the text of its FileError, after checking that the error is marked as
// a write. A write that succeeds gives "no error", so a comparison with the expected text fails
// readably. Exceptions of other types pass through to the test framework.
std::string Message(const std::function<void()>& write) {
  try {
    write();
  } catch (const FileError& e) {
    EXPECT_EQ(e.action, FileError::Action::Write);
    return e.what();
  }
  return "no error";
}

TEST(WriteWholeFile, ReplacesARegularFileAndKeepsItsPermissions) {
  TempFolder folder;
  folder.Write("out.bin", std::string(100000, 'o'));  // longer than what replaces it
  // The execute bits of 0751 would not come from creating a file with 0666, whatever the umask, so
  // finding them afterwards means they were carried over.
  fs::permissions(folder.File("out.bin"), fs::perms(0751));
  WriteWholeFile(u"out.bin", std::string_view("new"));
  EXPECT_EQ(folder.Read("out.bin"), "new");
  EXPECT_EQ(ModeOf(folder.File("out.bin")) & 07777, 0751u);
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"out.bin"});
}

TEST(WriteWholeFile, ReplacesTheFileAtThePathAndNotItsOtherNames) {
  TempFolder folder;
  folder.Write("out.bin", "old");
  fs::create_hard_link(folder.File("out.bin"), folder.File("copy.bin"));
  // Opened before the writes but read only after them: the descriptor stays with the old file, so
  // "old" shows that its contents were neither cut nor overwritten in place.
  std::ifstream reader(folder.File("out.bin"));
  for (int round = 0; round < 2; ++round)  // over the old file, then over its own output
    WriteWholeFile(u"out.bin", std::string_view(round == 0 ? "new" : "newer"));
  EXPECT_EQ(folder.Read("out.bin"), "newer");
  EXPECT_EQ(folder.Read("copy.bin"), "old");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"copy.bin", "out.bin"}));
}

TEST(WriteWholeFile, AFileReplacedByRootKeepsItsOwner) {
  TempFolder folder;
  folder.Write("user.com", "old");
  // The chown is tried only as root, and may fail even then. Owner and group get different numbers
  // so that mixing them up would show.
  if (geteuid() != 0 || chown(folder.File("user.com").c_str(), 4321, 4322) != 0)
    GTEST_SKIP() << "only root can give a file away";
  WriteWholeFile(u"user.com", std::string_view("new"));
  struct stat info {};
  ASSERT_EQ(stat(folder.File("user.com").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

TEST(WriteWholeFile, ANewFileGetsThePermissionsThatTheUmaskLeaves) {
  TempFolder folder;
  // The umask belongs to the whole process, so it is changed only around the write. With 027, 0666
  // becomes 0640: the group loses write and others lose everything.
  const mode_t previous = umask(027);
  WriteWholeFile(u"new.bin", std::string_view("x"));
  umask(previous);
  EXPECT_EQ(ModeOf(folder.File("new.bin")) & 07777, 0640u);
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"new.bin"});
}

TEST(WriteWholeFile, WritesThroughALinkAndKeepsIt) {
  TempFolder folder;
  folder.Write("target.bin", "old old old");
  fs::create_symlink("target.bin", folder.File("link.bin"));
  // This link's target does not exist yet, so writing through it has to create missing.bin beside
  // the link.
  fs::create_symlink("missing.bin", folder.File("dangling.bin"));
  WriteWholeFile(u"link.bin", std::string_view("new"));
  WriteWholeFile(u"dangling.bin", std::string_view("made"));
  EXPECT_TRUE(fs::is_symlink(folder.File("link.bin")));
  EXPECT_EQ(folder.Read("target.bin"), "new");
  EXPECT_TRUE(fs::is_symlink(folder.File("dangling.bin")));
  EXPECT_EQ(folder.Read("missing.bin"), "made");
}

TEST(WriteWholeFile, WritesThroughAFifo) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
  // Opening a FIFO blocks until its other end is opened, so the reader needs its own thread. With
  // a deferred launch it would start only at get(), and the write would wait for it forever.
  auto read = std::async(std::launch::async, [&] { return folder.Read("pipe"); });
  WriteWholeFile(u"pipe", std::string_view("through"));
  EXPECT_EQ(read.get(), "through");
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder.File("pipe"))));
}

TEST(WriteWholeFile, AFifoWhoseReaderHasGoneFailsWithoutEndingTheProcess) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
  // The reader opens and leaves at once: the write meets a FIFO with no reader.
  auto reader = std::async(std::launch::async, [&] { std::ifstream(folder.File("pipe")); });
  // One MiB is more than a pipe holds by default on Linux (64 KB), so the write cannot finish into
  // the buffer before the reader closes.
  const std::string big(1 << 20, 'x');
  const std::string message = Message([&] { WriteWholeFile(u"pipe", big); });
  reader.get();
  EXPECT_EQ(message, "cannot write pipe: Broken pipe");
}

TEST(WriteWholeFile, RefusesAFolderAndAMissingOne) {
  TempFolder folder;
  fs::create_directory(folder.File("dir"));
  folder.Write("dir/kept", "kept");
  EXPECT_EQ(Message([] { WriteWholeFile(u"dir", std::string_view("x")); }),
            "cannot write dir: Is a directory");
  EXPECT_EQ(Message([] { WriteWholeFile(u"no/such/x.com", std::string_view("x")); }),
            "cannot write no/such/x.com: No such file or directory");
  EXPECT_EQ(folder.Read("dir/kept"), "kept");
  // The single name shows that neither a temporary file nor the missing folder "no" was created.
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"dir"});
}

TEST(WriteWholeFile, ACharacterDeviceIsWrittenThroughAndStaysOne) {
  TempFolder folder;
  // The device is made here, with the numbers of the null device, rather than assumed at /dev.
  if (mknod(folder.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "a device node cannot be made here (needs root)";
  WriteWholeFile(u"null", std::string_view("gone"));
  // Had the node been replaced by a regular file, lstat would report that type here.
  EXPECT_TRUE(S_ISCHR(ModeOf(folder.File("null"))));
}

TEST(WriteWholeFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  fs::create_directory(folder.File("disk"));
  // Declared after the folder, so it is destroyed first, while the folder it lies in still exists.
  const testing_support::SmallDisk disk(folder.File("disk"));
  if (!disk.Mounted()) GTEST_SKIP() << testing_support::kNoSmallDisk;
  // The old file has to be written before the disk is filled, while there is room for it.
  folder.Write("disk/out.bin", "old");
  disk.Fill("filler");
  const std::string bytes(32 * 1024, 'n');
  EXPECT_EQ(Message([&] { WriteWholeFile(FromUtf8(folder.File("disk/out.bin")), bytes); }),
            "cannot write " + folder.File("disk/out.bin") + ": No space left on device");
  EXPECT_EQ(folder.Read("disk/out.bin"), "old");
  EXPECT_EQ(Names(folder.File("disk")), (std::vector<std::string>{"filler", "out.bin"}));
}

TEST(WriteWholeFile, APathWithALoneSurrogateIsRefused) {
  TempFolder folder;
  folder.Write("keep\xEF\xBF\xBD.txt", "kept");  // what the lone surrogate would have become
  EXPECT_THROW(WriteWholeFile(u"keep\xD800.txt", std::string_view("x")), FileError);
  EXPECT_EQ(folder.Read("keep\xEF\xBF\xBD.txt"), "kept");
}

}  // namespace
}  // namespace platform
