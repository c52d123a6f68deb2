#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/files/CodePage.h"

namespace platform {
namespace {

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

// A long text is decoded in parts; wherever they meet, the text must be the one a byte-by-byte
// reading gives.
TEST(CodePage, ALongTextDecodesAsItsBytesOneByOne) {
  std::mt19937 rng(3);
  const char* pieces[] = {"mov ax,5", "\r", "\n", "\r\n", "\xC0\xFF", " ", ";x", "\n\n", "\r\r"};
  std::string bytes;
  while (bytes.size() < 3 * 1024 * 1024) bytes += pieces[rng() % std::size(pieces)];
  bytes += "end";
  std::u16string expected;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      expected += u"\r\n";
    } else {
      expected += CharFrom1251(static_cast<std::uint8_t>(c));
    }
  }
  expected += u"\r\n";
  EXPECT_TRUE(Decode1251Lines(bytes) == expected);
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
