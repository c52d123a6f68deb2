// Reading files: the bound on what is read, read errors, and paths that name no file faithfully.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/SourceBytes.h"
#include "support/IgnoredSignal.h"
#include "support/Leases.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
constexpr SourceBytes::Reading kMap = SourceBytes::Reading::MapWhereLeased;

TEST(BoundedReads, AFileLargerThanTheBoundIsRefused) {
  TempFolder folder;
  // Sparse: it takes no room on the disk.
  folder.Write("big.inc", "");
  fs::resize_file(folder.File("big.inc"), kMaxFileBytes + 1);
  EXPECT_THROW(ReadFileBytes(u"big.inc"), FileTooLarge);
  EXPECT_THROW(SourceBytes::ReadTextFile(u"big.inc", kMap), FileTooLarge);
  {
    const testing_support::IgnoredSignal leaseBreaks(SIGIO);
    EXPECT_THROW(SourceBytes::ReadTextFile(u"big.inc", kMap), FileTooLarge);
  }
  fs::resize_file(folder.File("big.inc"), 1000);
  EXPECT_EQ(ReadFileBytes(u"big.inc"), std::string(1000, '\0'));
}

// A file that never ends (a FIFO that a writer keeps filling) is read only up to the bound.
TEST(BoundedReads, AFileThatNeverEndsStopsAtTheBound) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("endless").c_str(), 0600), 0);
  std::thread writer([path = folder.File("endless")] {
    // The writer learns that the reader has gone from EPIPE, not from a signal that ends the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = open(path.c_str(), O_WRONLY);
    const std::string lines(65536, '\n');
    while (write(fd, lines.data(), lines.size()) > 0) {
    }
    close(fd);
  });
  EXPECT_THROW(ReadFileBytes(u"endless"), FileTooLarge);
  writer.join();
}

// Whether a lease on the file is being broken: /proc/locks then shows the lease as breaking.
bool LeaseBreaking(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("LEASE") != std::string::npos && line.find("BREAK") != std::string::npos &&
        line.find(inode) != std::string::npos)
      return true;
  }
  return false;
}

// While the command reads a mapped source, a process that opens the file to cut it waits: what
// is read stays the file's bytes, and the writer goes on once the source is let go.
TEST(MappedSource, AWriterWaitsUntilTheSourceIsLetGo) {
  TempFolder folder;
  if (!testing_support::LeasesGranted(folder.Path())) GTEST_SKIP() << "no leases here";
  const testing_support::IgnoredSignal leaseBreaks(SIGIO);
  const std::string content(200 * 1000, 'n');  // its last page not full
  folder.Write("big.asm", content);
  auto source = std::make_unique<SourceBytes>(SourceBytes::ReadTextFile(u"big.asm", kMap));
  ASSERT_TRUE(source->Mapped());
  // A program of its own, which has none of this one's descriptors (a copy of the source's would
  // hold the lease for it).
  pid_t writer = 0;
  const char* const argv[] = {"sh", "-c", "printf 'nop\\n' > big.asm", nullptr};
  ASSERT_EQ(posix_spawnp(&writer, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ),
            0);
  bool waiting = false;
  for (int i = 0; i < 1000 && !waiting; ++i) {
    waiting = LeaseBreaking(folder.File("big.asm"));
    if (!waiting) usleep(10000);
  }
  EXPECT_TRUE(waiting);
  EXPECT_TRUE(source->View() == content + "\n");  // every page readable, none cut
  source.reset();
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(folder.Read("big.asm"), "nop\n");
}

// The resident size of the mapping that holds `inside`, from /proc/self/smaps.
std::size_t ResidentKilobytes(const char* inside) {
  std::ifstream maps("/proc/self/smaps");
  const auto address = reinterpret_cast<std::uintptr_t>(inside);
  bool found = false;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;  // a mapping's first line: "from-to perms ..."
    if (line.find('-') < line.find(' ') && std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) {
      found = from <= address && address < to;
    } else if (found && line.starts_with("Rss:")) {
      return std::stoul(line.substr(4));
    }
  }
  return ~std::size_t{0};
}

// A mapped file is read in pieces of whole lines, whose bytes are a copy's, line ends made as a
// copy's are, wherever its CRs fall against the pieces read (64 KB, more for a longer line):
// every piece but the last ends with a LF. The reading leaves the mapping's pages untouched but
// those it writes (a lone CR made a LF, the LF behind the last line), and the bytes read again
// afterwards are the pieces'; read first, and read again, they are the same.
TEST(MappedSource, IsReadInPiecesOfWholeLinesAsACopyIs) {
  TempFolder folder;
  if (!testing_support::LeasesGranted(folder.Path())) GTEST_SKIP() << "no leases here";
  const testing_support::IgnoredSignal leaseBreaks(SIGIO);
  constexpr std::size_t kPiece = SourceBytes::kPieceBytes;
  const struct {
    const char* name;
    std::function<void(std::string&)> write;
  } cases[] = {
      {"pairs on the pieces' ends",
       [](std::string& text) {
         text.replace(kPiece - 1, 2, "\r\n");
         text.replace(2 * kPiece - 2, 3, "\r\r\n");
         text.back() = 'n';
       }},
      {"lone CRs on the pieces' ends and a line longer than a piece",
       [](std::string& text) {
         text.replace(kPiece - 1, 2, "\rx");
         std::fill_n(text.begin() + 150000, 2 * kPiece, 'w');
         text[150000 + 2 * kPiece] = '\r';
         text.replace(text.size() - 2, 2, "\r\r");  // two lone CRs
       }},
      {"a byte-order mark and a last line end",
       [](std::string& text) {
         text.replace(0, 3, "\xEF\xBB\xBF");
         text.replace(kPiece + 2, 2, "\r\n");
         text.back() = '\n';
       }},
  };
  for (const auto& c : cases) {
    std::string content(400 * 1000, 'n');
    for (std::size_t line = 60; line < content.size(); line += 61) content[line] = '\n';
    c.write(content);
    folder.Write("big.asm", content);
    std::string expected = content;
    NormaliseLineEnds(expected);
    for (const bool viewFirst : {false, true}) {
      SourceBytes source = SourceBytes::ReadTextFile(u"big.asm", kMap);
      ASSERT_TRUE(source.Mapped()) << c.name;
      EXPECT_EQ(source.size(), expected.size()) << c.name;
      if (viewFirst) {
        EXPECT_TRUE(source.View() == expected) << c.name;
      }
      for (int reading = 0; reading < 2; ++reading) {
        std::string read;
        for (SourceBytes::Piece piece{};;) {
          piece = source.ReadPiece();
          if (!piece.last) {
            EXPECT_TRUE(piece.bytes.ends_with('\n')) << c.name;
          }
          read += piece.bytes;
          if (piece.last) break;
        }
        EXPECT_TRUE(read == expected) << c.name << " " << reading;
        EXPECT_TRUE(source.ReadPiece().bytes.empty()) << c.name;
        if (!viewFirst && reading == 0) {
          // The pages that the reading wrote: the last, and those of the lone CRs.
          EXPECT_LE(ResidentKilobytes(source.View().data()), 16u) << c.name;
        }
        source.EndReading();
      }
      EXPECT_TRUE(source.View() == expected) << c.name;
    }
  }
}

// A large file is read instead of mapped where a writer could not be made to wait, or its
// waiting would end the process: the file is open for writing, or SIGIO is not ignored.
TEST(MappedSource, IsReadWhereNoLeaseHolds) {
  TempFolder folder;
  const bool leases = testing_support::LeasesGranted(folder.Path());
  const std::string content(200 * 1000, 'n');  // its last page not full
  folder.Write("big.asm", content);
  {
    const SourceBytes source = SourceBytes::ReadTextFile(u"big.asm", kMap);
    EXPECT_FALSE(source.Mapped());
    EXPECT_TRUE(source.View() == content + "\n");
  }
  const testing_support::IgnoredSignal leaseBreaks(SIGIO);
  const int open = ::open("big.asm", O_WRONLY);
  ASSERT_GE(open, 0);
  {
    const SourceBytes source = SourceBytes::ReadTextFile(u"big.asm", kMap);
    EXPECT_FALSE(source.Mapped());
    EXPECT_TRUE(source.View() == content + "\n");
  }
  close(open);
  EXPECT_EQ(SourceBytes::ReadTextFile(u"big.asm", kMap).Mapped(), leases);
}

TEST(ReadErrors, NameTheFileAndTheReason) {
  TempFolder folder;
  fs::create_directory(folder.File("dir"));
  const int dir = open(folder.File("dir").c_str(), O_RDONLY);
  const struct {
    const char* name;
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {"a folder as standard input", [&] { ReadDescriptorBytes(dir, "standard input"); },
       "cannot read standard input: Is a directory"},
      {"a closed descriptor", [] { ReadDescriptorBytes(-1, "standard input"); },
       "cannot read standard input: Bad file descriptor"},
      {"a missing file", [] { ReadFileBytes(u"missing.inc"); },
       "cannot read missing.inc: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string message = "no error";
    try {
      c.read();
    } catch (const FileError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.name;
  }
  close(dir);
}

// A lone surrogate has no UTF-8 form; written as U+FFFD it would name another file, which must not
// be read, taken for the file or deleted.
TEST(Paths, ALoneSurrogateNamesNoFile) {
  TempFolder folder;
  const std::string other = "keep\xEF\xBF\xBD.txt";
  folder.Write(other, "kept");
  const std::u16string lone = u"keep\xD800.txt";
  EXPECT_THROW(NativePath(lone), FileError);
  EXPECT_FALSE(IsRegularFile(lone));
  EXPECT_FALSE(IsSameFile(lone, u"keep\xFFFD.txt"));
  EXPECT_THROW(ReadFileBytes(lone), FileError);
  EXPECT_THROW(DeleteRegularFile(lone), FileError);
  EXPECT_EQ(folder.Read(other), "kept");
  EXPECT_EQ(NativePath(u"caf\xE9\xD83D\xDE00"), "caf\xC3\xA9\xF0\x9F\x98\x80");  // a pair is fine
}

// Spellings of one path resolve to one text, through links and dots, for files that are there and
// for files that are not there yet; it is what the standard library's weakly_canonical gives.
TEST(ResolvedPath, GivesEverySpellingOfAFileOneText) {
  TempFolder folder;  // the current directory
  const std::string real = std::filesystem::canonical(folder.Path()).string();
  folder.Write("a.asm", "nop\r\n");
  ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", folder.File("link").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"a.asm", real + "/a.asm"},
      {"./a.asm", real + "/a.asm"},
      {folder.Path() + "//sub/../a.asm", real + "/a.asm"},
      {"missing/../a.asm", real + "/a.asm"},
      {"link/x.com", real + "/sub/x.com"},
      {"link/new/../x.com", real + "/sub/x.com"},
      {"sub/./x.com", real + "/sub/x.com"},
      {"a.asm/x.com", real + "/a.asm/x.com"},  // a file is no folder: the rest is as written
      {"link", real + "/sub"},
      {"/", "/"},
  };
  for (const auto& [path, resolved] : cases) {
    EXPECT_EQ(platform::ResolvedPath(platform::FromUtf8(path)), resolved) << path;
    EXPECT_EQ(platform::ResolvedPath(platform::FromUtf8(path)),
              std::filesystem::weakly_canonical(std::filesystem::absolute(path)).string())
        << path;
  }
  EXPECT_EQ(platform::ResolvedPath(u""), "");
}

// Two files that are there tell whether they are one; a path where nothing is tells nothing.
TEST(SameExistingFile, AnswersOnlyForTwoFilesThatAreThere) {
  TempFolder folder;
  folder.Write("a.asm", "nop\r\n");
  folder.Write("b.asm", "nop\r\n");
  ASSERT_EQ(symlink("a.asm", folder.File("link.asm").c_str()), 0);
  ASSERT_EQ(link(folder.File("a.asm").c_str(), folder.File("second.asm").c_str()), 0);
  EXPECT_EQ(platform::SameExistingFile(u"a.asm", u"./link.asm"), true);
  EXPECT_EQ(platform::SameExistingFile(u"second.asm", u"a.asm"), true);
  EXPECT_EQ(platform::SameExistingFile(u"a.asm", u"b.asm"), false);
  EXPECT_EQ(platform::SameExistingFile(u"a.asm", u"new.com"), std::nullopt);
  EXPECT_EQ(platform::SameExistingFile(u"missing/../a.asm", u"a.asm"), std::nullopt);
}

TEST(DeleteRegularFile, TakesAwayRegularFilesOnly) {
  TempFolder folder;
  folder.Write("out.com", "x");
  folder.Write("target", "kept");
  fs::create_symlink("target", folder.File("link"));
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  for (const char16_t* path : {u"out.com", u"link", u"fifo", u"missing"}) DeleteRegularFile(path);
  EXPECT_FALSE(folder.Exists("out.com"));
  EXPECT_TRUE(fs::is_symlink(folder.File("link")));
  EXPECT_EQ(folder.Read("target"), "kept");
  EXPECT_TRUE(fs::is_fifo(folder.File("fifo")));
}

TEST(IsOpenFile, ComparesTheOpenFileWithThePath) {
  TempFolder folder;
  folder.Write("a.asm", "nop");
  folder.Write("b.asm", "nop");
  fs::create_symlink("a.asm", folder.File("link.asm"));
  const int fd = open(folder.File("a.asm").c_str(), O_RDONLY);
  EXPECT_TRUE(IsOpenFile(fd, u"a.asm"));
  EXPECT_TRUE(IsOpenFile(fd, u"./link.asm"));
  EXPECT_FALSE(IsOpenFile(fd, u"b.asm"));
  EXPECT_FALSE(IsOpenFile(fd, u"missing.asm"));
  close(fd);
  EXPECT_FALSE(IsOpenFile(fd, u"a.asm"));
}

}  // namespace
}  // namespace platform
