// Reading a source file: the bytes that the compiler reads and the characters of its lines,
// against a plain reading byte by byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/passes/BuildStatements.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/SourceBytes.h"
#include "support/IgnoredSignal.h"
#include "support/Leases.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// The bytes that the compiler reads, the plain way: the mark skipped, a CR that no LF follows
// made a LF, and a LF behind a last line that has no line end.
std::string ByteByByte(std::string_view bytes) {
  if (bytes.starts_with(kMark)) bytes.remove_prefix(kMark.size());
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool loneCr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
    text += loneCr ? '\n' : bytes[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// The file's characters the plain way: the mark skipped, each byte through the table, each line
// end (CR LF, CR, LF) as CR LF, and one more behind a last line that has none.
std::u16string CharByChar(std::string_view bytes) {
  if (bytes.starts_with(kMark)) bytes.remove_prefix(kMark.size());
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      text += u"\r\n";
    } else {
      text += CharFrom1251(static_cast<std::uint8_t>(c));
    }
  }
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') text += u"\r\n";
  return text;
}

// NormaliseLineEnds gives the bytes of the plain reading, and Decode1251Lines the characters.
::testing::AssertionResult ReadsByteByByte(std::string_view bytes) {
  std::string normalised(bytes);
  NormaliseLineEnds(normalised);
  if (normalised != ByteByByte(bytes))
    return ::testing::AssertionFailure() << "NormaliseLineEnds differs";
  if (Decode1251Lines(bytes) != CharByChar(bytes))
    return ::testing::AssertionFailure() << "Decode1251Lines differs";
  return ::testing::AssertionSuccess();
}

// A long text dense in line ends of every kind reads as a byte-by-byte reading gives it.
TEST(CodePage, ALongTextReadsAsItsBytesOneByOne) {
  std::mt19937 rng(3);
  const char* pieces[] = {"mov ax,5", "\r", "\n", "\r\n", "\xC0\xFF", " ", ";x", "\n\n", "\r\r"};
  std::string bytes;
  while (bytes.size() < 3 * 1024 * 1024) bytes += pieces[rng() % std::size(pieces)];
  bytes += "end";
  EXPECT_TRUE(ReadsByteByByte(bytes));
}

// A line end or a byte outside ASCII at any place of a text, or two of them anywhere (a CR right
// before a LF, a CR last, among them), gives the text a byte-by-byte reading gives. Texts of
// every length up to 200 bytes.
TEST(CodePage, LineEndsAndHighBytesReadAtEveryPlace) {
  const char specials[] = {'\n', '\r', '\xC0', '\x98', '\xFF'};
  for (std::size_t length = 0; length <= 200; ++length) {
    const std::string plain(length, 'a');
    ASSERT_TRUE(ReadsByteByByte(plain)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char special : specials) {
        std::string bytes = plain;
        bytes[at] = special;
        ASSERT_TRUE(ReadsByteByByte(bytes)) << length << " " << at;
      }
    }
  }
  for (const std::size_t length : {70, 140}) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first + 1; second < length; ++second) {
        for (const char one : specials) {
          for (const char other : specials) {
            std::string bytes(length, ' ');
            bytes[first] = one;
            bytes[second] = other;
            ASSERT_TRUE(ReadsByteByByte(bytes)) << length << " " << first << " " << second;
          }
        }
      }
    }
  }
}

// Random texts dense in line ends, short and long.
TEST(CodePage, RandomTextsReadAsTheirBytesOneByOne) {
  std::mt19937 rng(7);
  const char alphabet[] = {'a', ' ', '\r', '\n', '\xC0', '\x80', '\x7F', '\0'};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(rng() % (round < 19000 ? 300 : 20000), 'a');
    for (char& c : bytes) c = alphabet[rng() % std::size(alphabet)];
    ASSERT_TRUE(ReadsByteByByte(bytes)) << round;
  }
}

// Texts at the edges, the mark and CRs among them, and every start of each (cut inside the mark,
// between a CR and its LF).
TEST(CodePage, EveryStartOfEdgeTextsReadsAsItsBytes) {
  const std::string texts[] = {
      "\xEF\xBB\xBFmov ax,5\r\n\r\rnop\n\xC0\xFF\r",
      "\xEF\xBB\r\n\n\r" + std::string(100, 'x') + "\r\n" + std::string(70, '\n'),
      "\xEF\xBB\xBF\xEF\xBB\xBF\r",
      "\r\r\n\n\r",
  };
  for (const std::string& bytes : texts) {
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_TRUE(ReadsByteByByte(std::string_view(bytes).substr(0, cut))) << cut;
  }
}

// A source file is read a chunk at a time and then made the compiler's bytes: a file of many
// chunks, with a CR LF pair and a byte outside ASCII cut by every chunk size up to 64 KB, gives
// the bytes a byte-by-byte reading gives; so do an empty file and one that is only the byte-order
// mark. The lines that pass 1 cuts from those bytes are the ones that the reader of an include
// file's lines gives, and an empty last one. The command's reading, which maps a large file,
// gives the same bytes and leaves the file as it was.
TEST(CodePage, FileReadsAsItsBytesOneByOne) {
  testing_support::TempFolder folder;
  std::string bytes = "\xEF\xBB\xBFstart:\n";
  for (std::size_t chunk = 4096; chunk <= 64 * 1024; chunk *= 2) {
    for (std::size_t cut = 1; cut <= 4; ++cut) {
      while (bytes.size() % chunk != chunk - cut) bytes += bytes.size() % 29 == 0 ? '\n' : 'x';
      bytes += "\r\n\xC0\r";
    }
  }
  while (bytes.size() < 300 * 1024) bytes += "mov ax,5\r\n";
  bytes += "end";
  // Files that the command maps: a lone CR at the end of a page and at the start of the next,
  // written in the mapping and never in the file; a file that fills its last pages, with its
  // line end and without.
  std::string pages = std::string(kMark) + std::string(20 * 4096 - kMark.size(), 'x');
  pages[4095] = pages[4096] = '\r';
  pages[8191] = '\r';
  pages[8192] = '\n';
  const std::string filled = pages.substr(kMark.size(), 16 * 4096);
  const struct {
    std::string name, content;
    bool mapped;
  } files[] = {
      {"long.asm", bytes, true},           {"empty.asm", "", false},
      {"mark.asm", "\xEF\xBB\xBF", false}, {"a.asm", "a", false},
      {"cr.asm", "a\rb\r\r\nc\r", false},  {"pages.asm", pages + "\r", true},
      {"filled.asm", filled, false},       {"filledlf.asm", filled.substr(1) + "\n", true}};
  const bool leases = testing_support::LeasesGranted(folder.Path());
  const testing_support::IgnoredSignal leaseBreaks(SIGIO);
  for (const auto& [name, content, mapped] : files) {
    folder.Write(name, content);
    const SourceBytes copy = SourceBytes::ReadTextFile(FromUtf8(name), SourceBytes::Reading::Copy);
    ASSERT_FALSE(copy.Mapped());
    const std::string read(copy.View());
    EXPECT_TRUE(read == ByteByByte(content)) << name;
    {
      const SourceBytes source =
          SourceBytes::ReadTextFile(FromUtf8(name), SourceBytes::Reading::MapWhereLeased);
      EXPECT_TRUE(source.View() == read) << name;
      EXPECT_EQ(source.Mapped(), mapped && leases) << name;
    }
    EXPECT_TRUE(folder.Read(name) == content) << name;
    std::vector<std::string_view> lines;
    const std::string raw = ReadFileBytes(FromUtf8(name));
    TextLines reader(raw);
    for (std::string_view line; reader.Next(line);) lines.push_back(line);
    if (!read.empty()) lines.emplace_back();
    EXPECT_TRUE(brisel::SourceLines(read) == lines) << name;
  }
  EXPECT_THROW(SourceBytes::ReadTextFile(u"missing.asm", SourceBytes::Reading::Copy), FileError);
  EXPECT_THROW(ReadFileBytes(u"missing.asm"), FileError);
}

// Large files of random bytes and line ends, some of them filling their last page: mapped or
// read, the command's reading gives the bytes a byte-by-byte reading gives, whole or in pieces
// (each but the last ending with a LF, and before the whole in every other file), and leaves the
// file as it was.
TEST(CodePage, RandomLargeFilesReadAsTheirBytes) {
  testing_support::TempFolder folder;
  const testing_support::IgnoredSignal leaseBreaks(SIGIO);
  std::mt19937 rng(11);
  const char alphabet[] = {'a', 'a', 'a', '\r', '\n', '\xC0'};
  int mapped = 0;
  for (int round = 0; round < 24; ++round) {
    const std::size_t size = round % 3 == 0 ? (16 + rng() % 4) * 4096 : 65536 + rng() % 20000;
    std::string bytes(size, 'a');
    for (char& c : bytes) c = alphabet[rng() % std::size(alphabet)];
    if (round % 4 == 1) bytes.replace(0, kMark.size(), kMark);
    folder.Write("r.asm", bytes);
    {
      SourceBytes source =
          SourceBytes::ReadTextFile(u"r.asm", SourceBytes::Reading::MapWhereLeased);
      mapped += source.Mapped() ? 1 : 0;
      const std::string expected = ByteByByte(bytes);
      const auto pieces = [&] {
        std::string read;
        for (SourceBytes::Piece piece{{}, false}; !piece.last;) {
          piece = source.ReadPiece();
          if (!piece.last && !piece.bytes.ends_with('\n')) return std::string("a piece cut");
          read += piece.bytes;
        }
        source.EndReading();
        return read;
      };
      if (round % 2 == 0) {
        ASSERT_TRUE(pieces() == expected) << round;
      }
      ASSERT_TRUE(source.View() == expected) << round;
      ASSERT_TRUE(pieces() == expected) << round;
    }
    ASSERT_TRUE(folder.Read("r.asm") == bytes) << round;
  }
  if (testing_support::LeasesGranted(folder.Path())) {
    EXPECT_GE(mapped, 16);  // at least the files that leave room in their last page
  }
}

}  // namespace
}  // namespace platform
