#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/common/TextMap.h"

namespace brisel {
namespace {

TEST(TextMap, KeepsTheFirstValueOfEveryKeyThroughGrowth) {
  std::vector<std::u16string> keys;
  for (int i = 0; i < 5000; ++i)
    keys.push_back(u"L" + std::u16string(i % 7, u'x') + char16_t(u'0' + i % 10) +
                   std::u16string(1, char16_t(i)));
  TextMap<int> map;
  for (int i = 0; i < 5000; ++i) {
    const auto [value, added] = map.Insert(keys[i], i);
    EXPECT_TRUE(added) << i;
    EXPECT_EQ(*value, i);
  }
  EXPECT_EQ(map.Size(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    const auto [value, added] = map.Insert(keys[i], -1);
    EXPECT_FALSE(added);
    EXPECT_EQ(*value, i);
    ASSERT_NE(map.Find(keys[i]), nullptr);
    EXPECT_EQ(*map.Find(keys[i]), i);
  }
}

TEST(TextMap, TellsKeysApartThatShareTheirStartOrTheirHashInput) {
  TextMap<int> map;
  const std::u16string withNul(u"ab\0", 3);
  map.Insert(u"", 1);
  map.Insert(u"ab", 2);
  map.Insert(withNul, 3);
  map.Insert(u"abcdefgh", 4);  // one whole word and no tail
  map.Insert(u"abcdefghi", 5);
  EXPECT_EQ(*map.Find(u""), 1);
  EXPECT_EQ(*map.Find(u"ab"), 2);
  EXPECT_EQ(*map.Find(withNul), 3);
  EXPECT_EQ(*map.Find(u"abcdefgh"), 4);
  EXPECT_EQ(*map.Find(u"abcdefghi"), 5);
  EXPECT_EQ(map.Find(u"a"), nullptr);
  EXPECT_EQ(map.Find(u"AB"), nullptr);
}

TEST(TextMap, ForgetsEverythingOnClear) {
  TextMap<int> map;
  EXPECT_EQ(map.Find(u"x"), nullptr);  // an empty map answers too
  map.Insert(u"x", 1);
  map.Clear();
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_FALSE(map.Contains(u"x"));
  EXPECT_TRUE(map.Insert(u"x", 2).second);
  EXPECT_EQ(*map.Find(u"x"), 2);
}

}  // namespace
}  // namespace brisel
