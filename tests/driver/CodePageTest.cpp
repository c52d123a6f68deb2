#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace platform {
namespace {

std::string EncodeSourceTextOf(std::u16string_view text) {
  bool escaped = false;
  return EncodeSourceText(text, escaped);
}

TEST(CodePage, EveryByteComesBackAsItself) {
  for (int b = 0; b < 256; ++b) {
    const auto code = CharTo1251(CharFrom1251(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(code.has_value()) << b;
    EXPECT_EQ(*code, b);
  }
  EXPECT_EQ(CharFrom1251(0x98), u'\u0098');
  EXPECT_EQ(CharFrom1251(0xC0), u'А');
  EXPECT_EQ(CharFrom1251(0xB9), u'№');
  EXPECT_FALSE(CharTo1251(u'ü').has_value());
  EXPECT_FALSE(CharTo1251(u'\u4E00').has_value());
}

TEST(CodePage, FileTextBecomesCrLfLines) {
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"", u""},
      {"a", u"a\r\n"},
      {"a\r\nb\nc\rd", u"a\r\nb\r\nc\r\nd\r\n"},
      {"a\n\n", u"a\r\n\r\n"},
      {"\r\r\n", u"\r\n\r\n"},
      {"a\r", u"a\r\n"},
      {"\n\r", u"\r\n\r\n"},
      {"ab\xC0\rc\r\n\rd", u"abА\r\nc\r\n\r\nd\r\n"},
      {"\xEF\xBB\xBFx", u"x\r\n"},
      {"\xCF\x98", u"П\u0098\r\n"},
  };
  for (auto [bytes, text] : cases) EXPECT_EQ(Decode1251Lines(bytes), text) << bytes;
}

TEST(CodePage, ByteOrderMarkIsSkippedOnlyWhole) {
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"\xEF\xBB\xBF", u""},
      {"\xEF\xBB\xBF\n", u"\r\n"},
      {"\xEF\xBB", u"\u043F\u00BB\r\n"},
      {"\xEF", u"\u043F\r\n"},
      {"\xEF\xBBx", u"\u043F\u00BBx\r\n"},
      {"\xEF\xEF\xBB\xBF", u"\u043F\u043F\u00BB\u0457\r\n"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", u"\u043F\u00BB\u0457\r\n"},
  };
  for (auto [bytes, text] : cases) EXPECT_EQ(Decode1251Lines(bytes), text) << bytes;
}

// A text handed over as characters becomes its code-page bytes; only when it holds a character
// that the code page lacks (or U+0098, which the byte 98h reads back as, or a CR or LF that ends
// no line, since only CR LF does in such a text) does each such character become an escape of
// four bytes, and the bytes read back as the text either way.
TEST(SourceText, BecomesCodePageBytesThatReadBackAsTheText) {
  const std::string escapedSnowman = EncodeSourceTextOf(u"\u2603");
  const struct {
    std::u16string_view text;
    std::string_view bytes;  // "" where the text is escaped: see the checks of the escapes
    bool escaped;
  } cases[] = {
      {u"", "", false},
      {u"mov ax,5\r\n", "mov ax,5\r\n", false},
      {u"\u041A\u043E\u0434: db \"\u0416\"", "\xCA\xEE\xE4: db \"\xC6\"", false},
      {u"\u20AC\u2116\u0401\u00A0", "\x88\xB9\xA8\xA0", false},  // in the code page
      {std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3), false},
      {u"\u0098", "", true},
      {u"\u2603", "", true},
      {u"a\u2603: db \"\u2605\"", "", true},
      {u"\u00FC\u4E00\U0001F600", "", true},
      {u"\xD800x", "", true},  // a lone surrogate is a character like any other
      {u"a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n", false},
      {u"a\rb", "", true},
      {u"a\nb", "", true},
      {u"\n\r", "", true},
      {u"\r\r\n", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    bool escaped = !c.escaped;
    const std::string bytes = EncodeSourceText(c.text, escaped);
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_EQ(DecodeSourceBytes(bytes, escaped), c.text);
    if (!c.escaped) {
      EXPECT_EQ(bytes, c.bytes);
      EXPECT_EQ(DecodeSourceBytes(bytes, false), Decode1251(bytes));
    }
  }
  // Escaped, the characters of the code page keep their bytes; the others take four each.
  bool escaped = false;
  EXPECT_EQ(EncodeSourceText(u"a\u2603\u0416", escaped), "a" + escapedSnowman + "\xC6");
  EXPECT_TRUE(escaped);
}

// Every UTF-16 code unit on its own: a character of the code page is its one byte, but U+0098 and
// a CR or LF that is no part of a CR LF pair; any other is 98h and three bytes of 80h..BFh, so
// that none can be taken for a blank, comma, quote, colon, semicolon, digit or line end, and it
// reads back as the unit it was, in four bytes.
TEST(SourceText, EveryCharacterReadsBackAsItself) {
  std::u16string all;
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    all += text;
    bool escaped = false;
    const std::string bytes = EncodeSourceText(text, escaped);
    const std::optional<std::uint8_t> code = CharTo1251(text[0]);
    if (code && unit != 0x98 && unit != '\r' && unit != '\n') {
      ASSERT_FALSE(escaped) << unit;
      ASSERT_EQ(bytes, std::string(1, static_cast<char>(*code))) << unit;
    } else {
      ASSERT_TRUE(escaped) << unit;
      ASSERT_EQ(bytes.size(), 4u) << unit;
      ASSERT_EQ(bytes[0], '\x98') << unit;
      for (std::size_t k = 1; k < 4; ++k) {
        const auto b = static_cast<std::uint8_t>(bytes[k]);
        ASSERT_TRUE(b >= 0x80 && b <= 0xBF) << unit << " " << k;
      }
    }
    const SourceChar read = ReadSourceChar(bytes, escaped);
    ASSERT_EQ(read.ch, text[0]) << unit;
    ASSERT_EQ(read.length, bytes.size()) << unit;
  }
  bool escaped = false;
  const std::string bytes = EncodeSourceText(all, escaped);
  EXPECT_TRUE(escaped);
  EXPECT_TRUE(DecodeSourceBytes(bytes, true) == all);
}

// Read as plain bytes, every byte is its own character, 98h too; read as escaped, an escape cut
// short is read byte by byte, and nothing is read past the end.
TEST(SourceText, BytesReadAsCharactersWhateverTheyHold) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::u16string character(1, CharFrom1251(static_cast<std::uint8_t>(b)));
    EXPECT_EQ(DecodeSourceBytes(one, false), character) << b;
    EXPECT_EQ(DecodeSourceBytes(one, true), character) << b;
  }
  const std::string snowman = EncodeSourceTextOf(u"\u2603");
  EXPECT_EQ(DecodeSourceBytes(snowman, false), Decode1251(snowman));  // a file's bytes
  for (std::size_t cut = 1; cut < 4; ++cut) {
    const std::string_view part = std::string_view(snowman).substr(0, cut);
    EXPECT_EQ(DecodeSourceBytes(part, true), Decode1251(part)) << cut;
    EXPECT_EQ(ReadSourceChar(part, true).length, 1u) << cut;
  }
  EXPECT_EQ(ReadSourceChar("", true).length, 0u);
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() % 4 == 0 ? 0x98 : rng());
    EXPECT_LE(DecodeSourceBytes(bytes, true).size(), bytes.size()) << round;
  }
}

TEST(CodePage, Utf8RoundTripsAndReplacesMalformedBytes) {
  EXPECT_EQ(FromUtf8("Код"), u"Код");
  EXPECT_EQ(ToUtf8(u"Код"), "Код");
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  // A lead byte and the continuation bytes it announces make one character or one replacement.
  EXPECT_EQ(FromUtf8("\xE0\x80"), u"\uFFFD");
  EXPECT_EQ(FromUtf8("\xE2\x82"
                     "a"),
            u"\uFFFDa");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform
