// The catalogue of bad input: each entry gives the code and line it must end in, and no output file
// may be left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <optional>

#include "library/driver/CompileState.h"
#include "platform/files/FileSystem.h"
#include "support/CompileFixture.h"
#include "support/SmallDisk.h"

namespace brisel {
namespace {

using testing_support::N;
namespace fs = std::filesystem;

class BadInput : public testing_support::CompileTest {};

struct Entry {
  const char* name;
  std::string source;
  std::string output;  // "" for out.com in the temporary folder
  int code;
  int line;  // -1 where the line has no meaning
};

TEST_F(BadInput, EachEntryEndsInItsCodeAndLeavesNoFile) {
  std::filesystem::create_directory(folder.File("folder.inc"));
  folder.Write("self.inc", "include self.inc\r\n");
  std::filesystem::create_directory(folder.File("out-folder"));
  const Entry entries[] = {
      // Bytes that spell no mnemonic: the first line is an unknown instruction.
      {"binary garbage", std::string("\xFF\xFE\x01\x02\x7F\x80 \x03,\x04\r\nnop\r\n"), "", 1, 1},
      {"NUL bytes", std::string("nop\r\n\0\0\0\r\nnop\r\n", 15), "", 1, 2},
      {"a 1 MB operand", "mov " + std::string(1 << 20, 'a') + "\r\nnop\r\n", "", 2, 1},
      {"a 1 MB line of data", "db " + testing_support::Repeat("1,", 1 << 19) + "1\r\n", "", 12, 1},
      {"40,000 lines", testing_support::Repeat("nop\r\n", 40000), "", 12, 32767},
      {"32,768 statements", "db \"" + std::string(32768, 'x') + "\"\r\n", "", 12, 1},
      {"location counter past 7FFF", "org $7FFF\r\nnop\r\nnop\r\n", "", 12, 2},
      {"more than 32767 bytes", "org $8000\r\nrb $7FFF\r\nnop\r\nnop\r\n", "", 12, 3},
      {"include of a folder", "include folder.inc\r\n", "", 9, 1},
      {"include of /dev/null", "nop\r\ninclude /dev/null\r\n", "", 9, 2},
      {"include of itself", "include self.inc\r\n", "", 8, 1},
      {"include of a missing file", "include nothing.inc\r\n", "", 9, 1},
      {"output in a missing folder", "nop\r\n", "missing/out.com", 11, -1},
      {"output in a read-only folder", "nop\r\n", "/proc/brisel-out.com", 11, -1},
      {"output that names a folder", "nop\r\n", "out-folder", 11, -1},
      {"unbalanced quotes", "db \"abc\r\n", "", 6, 1},
      {"unbalanced brackets", "mov al,b[bx\r\nnop\r\n", "", 4, 1},
  };
  for (const Entry& e : entries) {
    const std::string output = e.output.empty() ? "out.com" : e.output;
    if (output == "out.com") folder.Write("out.com", "left over");
    const auto r = Compile(e.source, output);
    EXPECT_EQ(r.code, e.code) << e.name;
    if (e.line >= 0) {
      EXPECT_EQ(r.line, e.line) << e.name;
    }
    EXPECT_FALSE(std::filesystem::is_regular_file(N(State().OutputPath))) << e.name;
  }
}

// An include file is read whole before the output is written: an output path that names it, as
// written or spelt otherwise, must neither write over it nor delete it when the compile fails.
TEST_F(BadInput, AnOutputThatNamesAnIncludeFileLeavesTheFileAsItWas) {
  folder.Write("lib.inc", "nop\r\n");
  std::filesystem::create_symlink("lib.inc", folder.File("link.inc"));
  const struct {
    const char* name;
    std::string source;
    std::string output;
    int code;
  } entries[] = {
      {"a compile that would succeed", "include lib.inc\r\nnop\r\n", "lib.inc", 11},
      {"a failing compile", "include lib.inc\r\nfrob\r\n", "lib.inc", 1},
      {"the include named through a link", "include link.inc\r\n", "lib.inc", 11},
      {"the output named through a link", "include lib.inc\r\n", "link.inc", 11},
  };
  for (const auto& e : entries) {
    const auto r = Compile(e.source, e.output);
    EXPECT_EQ(r.code, e.code) << e.name;
    EXPECT_EQ(folder.Read("lib.inc"), "nop\r\n") << e.name;
  }
}

// A folder path longer than the system takes whole (4,096 bytes), made and taken apart a step at a
// time from the current directory.
class DeepFolder {
 public:
  static constexpr int kDepth = 24;
  DeepFolder() {
    for (int i = 0; i < kDepth; ++i) {
      EXPECT_EQ(mkdir(kName.c_str(), 0700), 0);
      EXPECT_EQ(chdir(kName.c_str()), 0);
    }
  }
  // Empties the deepest folder of `files`, then goes back up, removing each level.
  void TakeApart(std::initializer_list<const char*> files) {
    for (const char* f : files) unlink(f);
    for (int i = 0; i < kDepth; ++i) {
      EXPECT_EQ(chdir(".."), 0);
      EXPECT_EQ(rmdir(kName.c_str()), 0);
    }
  }

 private:
  inline static const std::string kName = std::string(200, 'd');
};

// The user's files against hostile or careless outputs and folders: each case ends in its code and
// leaves every file that the compile did not write byte for byte as it was. Outputs are handed
// over as written, relative to the temporary folder.
TEST_F(BadInput, HostileOutputsAndFoldersLeaveTheUsersFilesAsTheyWere) {
  std::optional<testing_support::SmallDisk> disk;
  std::future<std::string> fifoRead;
  std::optional<DeepFolder> deep;
  const std::string caf = "caf\xE9";  // no UTF-8
  const auto kept = [&](const std::string& name, const std::string& bytes) {
    EXPECT_EQ(folder.Read(name), bytes) << name;
  };
  const auto linkToTarget = [&] {
    folder.Write("target.com", "old");
    fs::remove(folder.File("out.lnk"));
    fs::create_symlink("target.com", folder.File("out.lnk"));
    return true;
  };
  const auto linkKept = [&](const std::string& target) {
    EXPECT_TRUE(fs::is_symlink(folder.File("out.lnk")));
    kept("target.com", target);
  };
  const auto device = [&] {
    fs::remove(folder.File("null"));
    return mknod(folder.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  };
  const auto deviceKept = [&] {
    struct stat info {};
    EXPECT_TRUE(lstat(folder.File("null").c_str(), &info) == 0 && S_ISCHR(info.st_mode));
  };
  const struct {
    const char* name;
    std::function<bool()> setUp;  // false where the case cannot be made here
    std::string source;
    std::u16string output;
    int code;
    int line;  // -1 where the line has no meaning
    std::function<void()> check;
  } cases[] = {
      {"a compile that fails before the include line that names the output",
       [&] { return folder.Write("lib.inc", "nop\r\n"), true; },
       "org $0100\r\na:\r\na:\r\ninclude lib.inc\r\n", u"./lib.inc", 10, 3,
       [&] { kept("lib.inc", "nop\r\n"); }},
      {"a link as the output, written through", linkToTarget, "nop\r\n", u"out.lnk", 0, -1,
       [&] { linkKept("\x90"); }},
      {"a link as the output of a failed compile", linkToTarget, "frob\r\n", u"out.lnk", 1, 1,
       [&] { linkKept("old"); }},
      {"a FIFO as the output",
       [&] {
         if (mkfifo(folder.File("fifo").c_str(), 0600) != 0) return false;
         fifoRead = std::async(std::launch::async, [&] { return folder.Read("fifo"); });
         return true;
       },
       "nop\r\n", u"fifo", 0, -1,
       [&] {
         EXPECT_EQ(fifoRead.get(), "\x90");
         EXPECT_TRUE(fs::is_fifo(folder.File("fifo")));
       }},
      {"a device as the output", device, "nop\r\n", u"null", 0, -1, deviceKept},
      {"a device as the output of a failed compile", device, "frob\r\n", u"null", 1, 1, deviceKept},
      {"a folder as the output",
       [&] { return fs::create_directory(folder.File("dir")), folder.Write("dir/f", "f"), true; },
       "nop\r\n", u"dir", 11, -1, [&] { kept("dir/f", "f"); }},
      {"a full disk",
       [&] {
         fs::create_directory(folder.File("disk"));
         disk.emplace(folder.File("disk"));
         if (!disk->Mounted()) return false;
         folder.Write("disk/out.com", "old");
         disk->Fill("filler");
         return true;
       },
       "rb 8000\r\nnop\r\n", u"disk/out.com", 11, -1,
       [&] {
         // The old output goes, as after any failed compile; no temporary file is left.
         std::vector<std::string> names;
         for (const auto& e : fs::directory_iterator(folder.File("disk")))
           names.push_back(e.path().filename().string());
         EXPECT_EQ(names, std::vector<std::string>{"filler"});
         disk.reset();
       }},
      {"a lone surrogate in the output path",
       [&] { return folder.Write("keep\xEF\xBF\xBD.txt", "kept"), true; }, "nop\r\n",
       u"keep\xD800.txt", 11, -1, [&] { kept("keep\xEF\xBF\xBD.txt", "kept"); }},
      {"a lone surrogate in the output path of a failed compile",
       [&] { return folder.Write("keep\xEF\xBF\xBD.txt", "kept"), true; }, "frob\r\n",
       u"keep\xD800.txt", 1, 1, [&] { kept("keep\xEF\xBF\xBD.txt", "kept"); }},
      {"a current folder whose name is no UTF-8",
       [&] {
         fs::create_directory(folder.File(caf));
         folder.Write(caf + "/lib.inc", "db 7\r\n");
         return chdir(caf.c_str()) == 0;
       },
       "include lib.inc\r\nnop\r\n", u"out.com", 0, -1,
       [&] {
         kept(caf + "/lib.inc", "db 7\r\n");
         kept(caf + "/out.com", "\x07\x90");
         EXPECT_EQ(chdir(folder.Path().c_str()), 0);
       }},
      {"a current folder deeper than 4,096 bytes",
       [&] {
         deep.emplace();
         std::ofstream("lib.inc", std::ios::binary) << "db 7\r\n";
         return true;
       },
       "include lib.inc\r\nnop\r\n", u"out.com", 0, -1,
       [&] {
         EXPECT_EQ(platform::ReadFileBytes(u"lib.inc"), "db 7\r\n");
         EXPECT_EQ(platform::ReadFileBytes(u"out.com"), "\x07\x90");
         deep->TakeApart({"lib.inc", "out.com"});
       }},
      {"an include larger than any file that is read",
       [&] {
         folder.Write("big.inc", "");
         fs::resize_file(folder.File("big.inc"), platform::kMaxFileBytes + 1);  // sparse
         return true;
       },
       "nop\r\ninclude big.inc\r\n", u"out.com", 12, 2,
       [&] { EXPECT_EQ(fs::file_size(folder.File("big.inc")), platform::kMaxFileBytes + 1); }},
  };
  for (const auto& c : cases) {
    if (!c.setUp()) {
      std::cout << "not run here: " << c.name << "\n";
      continue;
    }
    State().SourceText = testing_support::U(c.source);
    State().OutputPath = c.output;
    testing_support::RecordingWindows windows;
    EXPECT_EQ(RunCompile(windows, SourceFrom::Text), c.code) << c.name;
    if (c.line >= 0) {
      EXPECT_EQ(windows.result.line, c.line) << c.name;
      EXPECT_EQ(windows.result.file, u"") << c.name;
    }
    c.check();
  }
}

}  // namespace
}  // namespace brisel
