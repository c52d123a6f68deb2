#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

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
