// The line-end normaliser, which looks for line ends a block at a time, against a plain reading
// byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

// The file's bytes read the plain way: the mark skipped, each line end (CR LF, CR, LF) as CR LF,
// and one more behind a last line that has none.
std::string ByteByByte(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      text += "\r\n";
    } else {
      text += c;
    }
  }
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') text += "\r\n";
  return text;
}

// Each byte through the table.
std::u16string CharByChar(std::string_view bytes) {
  std::u16string text;
  for (const char c : bytes) text += CharFrom1251(static_cast<std::uint8_t>(c));
  return text;
}

// NormaliseLineEnds gives the bytes of the plain reading, and Decode1251Lines their characters.
::testing::AssertionResult ReadsByteByByte(std::string_view bytes) {
  const std::string expected = ByteByByte(bytes);
  if (NormaliseLineEnds(bytes) != expected)
    return ::testing::AssertionFailure() << "NormaliseLineEnds differs";
  if (Decode1251Lines(bytes) != CharByChar(expected))
    return ::testing::AssertionFailure() << "Decode1251Lines differs";
  return ::testing::AssertionSuccess();
}

// A long text is read in blocks; wherever they meet, the text must be the one a byte-by-byte
// reading gives.
TEST(CodePage, ALongTextReadsAsItsBytesOneByOne) {
  std::mt19937 rng(3);
  const char* pieces[] = {"mov ax,5", "\r", "\n", "\r\n", "\xC0\xFF", " ", ";x", "\n\n", "\r\r"};
  std::string bytes;
  while (bytes.size() < 3 * 1024 * 1024) bytes += pieces[rng() % std::size(pieces)];
  bytes += "end";
  EXPECT_TRUE(ReadsByteByByte(bytes));
}

// Line ends are looked for in blocks; a line end or a byte outside ASCII at any place of a block,
// or two of them anywhere, a CR at a block's end with its LF at the next one's start among them,
// must give the text a byte-by-byte reading gives. Texts of every length up to a few blocks.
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

// Random texts dense in line ends, of lengths around the block sizes.
TEST(CodePage, RandomTextsReadAsTheirBytesOneByOne) {
  std::mt19937 rng(7);
  const char alphabet[] = {'a', ' ', '\r', '\n', '\xC0', '\x80', '\x7F', '\0'};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(rng() % (round < 19000 ? 300 : 20000), 'a');
    for (char& c : bytes) c = alphabet[rng() % std::size(alphabet)];
    ASSERT_TRUE(ReadsByteByByte(bytes)) << round;
  }
}

// A file read in pieces: wherever the pieces are cut (inside the mark, between a CR and its LF,
// down to one byte a piece), the text is the one the whole file gives.
TEST(CodePage, TextInPiecesReadsAsTheWhole) {
  const std::string texts[] = {
      "\xEF\xBB\xBFmov ax,5\r\n\r\rnop\n\xC0\xFF\r",
      "\xEF\xBB\r\n\n\r" + std::string(100, 'x') + "\r\n" + std::string(70, '\n'),
      "\xEF",
      "",
  };
  for (const std::string& bytes : texts) {
    const std::string expected = ByteByByte(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      LineEndNormaliser normaliser(cut);
      normaliser.Add(std::string_view(bytes).substr(0, cut));
      normaliser.Add(std::string_view(bytes).substr(cut));
      ASSERT_TRUE(normaliser.Finish() == expected) << cut;
    }
    LineEndNormaliser normaliser;
    for (const char c : bytes) normaliser.Add(std::string_view(&c, 1));
    ASSERT_TRUE(normaliser.Finish() == expected);
    // Finish leaves it empty: a second file read with it starts afresh, mark and all.
    normaliser.Add(bytes);
    ASSERT_TRUE(normaliser.Finish() == expected);
  }
  std::mt19937 rng(5);
  std::string bytes = "\xEF\xBB\xBF";
  const char* pieces[] = {"ld ax,5", "\r", "\n", "\r\n", "\xC0\xFF", " ", "\n\n", "\r\r"};
  while (bytes.size() < 300000) bytes += pieces[rng() % std::size(pieces)];
  LineEndNormaliser normaliser(1000);  // less than comes: the text grows
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(rng() % 70000, bytes.size() - start);
    normaliser.Add(std::string_view(bytes).substr(start, n));
    start += n;
  }
  EXPECT_TRUE(normaliser.Finish() == ByteByByte(bytes));
}

// A source file is normalised as it is read, a chunk at a time: a file of many chunks, with a CR
// LF pair and a byte outside ASCII cut by every chunk size up to 64 KB, gives the text a
// byte-by-byte reading gives; so do an empty file and one that is only the byte-order mark. The
// reader of single lines cuts the same lines.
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
  const std::pair<std::string, std::string> files[] = {
      {"long.asm", bytes}, {"empty.asm", ""}, {"mark.asm", "\xEF\xBB\xBF"}, {"a.asm", "a"}};
  for (const auto& [name, content] : files) {
    folder.Write(name, content);
    EXPECT_TRUE(ReadTextLines(FromUtf8(name)) == ByteByByte(content)) << name;
    TextLineReader reader(FromUtf8(name));
    std::string lines;
    for (std::string_view line; reader.Next(line);) (lines += line) += "\r\n";
    EXPECT_TRUE(lines == ByteByByte(content)) << name;
  }
  EXPECT_THROW(ReadTextLines(u"missing.asm"), FileError);
  EXPECT_THROW(TextLineReader(u"missing.asm"), FileError);
}

}  // namespace
}  // namespace platform
