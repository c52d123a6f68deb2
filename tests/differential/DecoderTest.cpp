// The decoder, which takes ASCII runs a block at a time, against a plain reading byte by byte.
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

// The file's text read the plain way: the mark skipped, each byte through the table, each line
// end (CR LF, CR, LF) as CR LF, and one more behind a last line that has none.
std::u16string ByteByByte(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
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

// A long text is decoded in parts; wherever they meet, the text must be the one a byte-by-byte
// reading gives.
TEST(CodePage, ALongTextDecodesAsItsBytesOneByOne) {
  std::mt19937 rng(3);
  const char* pieces[] = {"mov ax,5", "\r", "\n", "\r\n", "\xC0\xFF", " ", ";x", "\n\n", "\r\r"};
  std::string bytes;
  while (bytes.size() < 3 * 1024 * 1024) bytes += pieces[rng() % std::size(pieces)];
  bytes += "end";
  EXPECT_TRUE(Decode1251Lines(bytes) == ByteByByte(bytes));
}

// Bytes are decoded in blocks; a line end or a byte outside ASCII at any place of a block, or
// two of them anywhere, a CR at a block's end with its LF at the next one's start among them,
// must give the text a byte-by-byte reading gives. Texts of every length up to a few blocks.
TEST(CodePage, LineEndsAndHighBytesDecodeAtEveryPlace) {
  const char specials[] = {'\n', '\r', '\xC0', '\x98', '\xFF'};
  for (std::size_t length = 0; length <= 200; ++length) {
    const std::string plain(length, 'a');
    ASSERT_TRUE(Decode1251Lines(plain) == ByteByByte(plain)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char special : specials) {
        std::string bytes = plain;
        bytes[at] = special;
        ASSERT_TRUE(Decode1251Lines(bytes) == ByteByByte(bytes)) << length << " " << at;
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
            ASSERT_TRUE(Decode1251Lines(bytes) == ByteByByte(bytes))
                << length << " " << first << " " << second;
          }
        }
      }
    }
  }
}

// Random texts dense in line ends, of lengths around the block sizes and the decoder's steps.
TEST(CodePage, RandomTextsDecodeAsTheirBytesOneByOne) {
  std::mt19937 rng(7);
  const char alphabet[] = {'a', ' ', '\r', '\n', '\xC0', '\x80', '\x7F', '\0'};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(rng() % (round < 19000 ? 300 : 20000), 'a');
    for (char& c : bytes) c = alphabet[rng() % std::size(alphabet)];
    ASSERT_TRUE(Decode1251Lines(bytes) == ByteByByte(bytes)) << round;
  }
}

// A file read in pieces: wherever the pieces are cut (inside the mark, between a CR and its LF,
// down to one byte a piece), the text is the one the whole file gives.
TEST(CodePage, TextInPiecesDecodesAsTheWhole) {
  const std::string texts[] = {
      "\xEF\xBB\xBFmov ax,5\r\n\r\rnop\n\xC0\xFF\r",
      "\xEF\xBB\r\n\n\r" + std::string(100, 'x') + "\r\n" + std::string(70, '\n'),
      "\xEF",
      "",
  };
  for (const std::string& bytes : texts) {
    const std::u16string expected = ByteByByte(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      Lines1251Decoder decoder(cut);
      decoder.Add(std::string_view(bytes).substr(0, cut));
      decoder.Add(std::string_view(bytes).substr(cut));
      ASSERT_TRUE(decoder.Finish() == expected) << cut;
    }
    Lines1251Decoder decoder;
    for (const char c : bytes) decoder.Add(std::string_view(&c, 1));
    ASSERT_TRUE(decoder.Finish() == expected);
  }
  std::mt19937 rng(5);
  std::string bytes = "\xEF\xBB\xBF";
  const char* pieces[] = {"ld ax,5", "\r", "\n", "\r\n", "\xC0\xFF", " ", "\n\n", "\r\r"};
  while (bytes.size() < 300000) bytes += pieces[rng() % std::size(pieces)];
  Lines1251Decoder decoder(1000);  // less than comes: the text grows
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(rng() % 70000, bytes.size() - start);
    decoder.Add(std::string_view(bytes).substr(start, n));
    start += n;
  }
  EXPECT_TRUE(decoder.Finish() == ByteByByte(bytes));
}

// A source file is decoded as it is read, a chunk at a time: a file of many chunks, with a CR
// LF pair and a byte outside ASCII cut by every chunk size up to 64 KB, gives the text a
// byte-by-byte reading gives; so do an empty file and one that is only the byte-order mark.
TEST(CodePage, FileIsDecodedAsItsBytesOneByOne) {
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
    EXPECT_TRUE(Read1251Lines(FromUtf8(name)) == ByteByByte(content)) << name;
  }
  EXPECT_THROW(Read1251Lines(u"missing.asm"), FileError);
}

}  // namespace
}  // namespace platform
