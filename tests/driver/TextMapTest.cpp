#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/common/TextMap.h"

namespace brisel {
namespace {

TEST(TextMap, KeepsTheFirstValueOfEveryKeyThroughGrowth) {
  std::vector<std::string> keys;
  for (int i = 0; i < 5000; ++i)
    keys.push_back("L" + std::string(i % 7, 'x') + char('0' + i % 10) +
                   std::string{static_cast<char>(i >> 8), static_cast<char>(i)});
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
  const std::string withNul("ab\0", 3);
  map.Insert("", 1);
  map.Insert("ab", 2);
  map.Insert(withNul, 3);
  map.Insert("abcdefgh", 4);  // one whole word and no tail
  map.Insert("abcdefghi", 5);
  EXPECT_EQ(*map.Find(""), 1);
  EXPECT_EQ(*map.Find("ab"), 2);
  EXPECT_EQ(*map.Find(withNul), 3);
  EXPECT_EQ(*map.Find("abcdefgh"), 4);
  EXPECT_EQ(*map.Find("abcdefghi"), 5);
  EXPECT_EQ(map.Find("a"), nullptr);
  EXPECT_EQ(map.Find("AB"), nullptr);
}

// The comparison reads short texts in whole words that may overlap: a difference at any place of
// any length must tell them apart, and equal bytes in other places must not.
TEST(TextMap, ComparesEveryByteOfTextsOfEveryLength) {
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string a = std::string(3, '#') + std::string(n, 'q');  // not where b starts
    const std::string b(n, 'q');
    const std::string_view av = std::string_view(a).substr(3);
    EXPECT_TRUE(SameText(av, b)) << n;
    EXPECT_EQ(HashText(av), HashText(b)) << n;
    for (std::size_t k = 0; k < n; ++k) {
      std::string c = b;
      c[k] = 'r';
      EXPECT_FALSE(SameText(av, c)) << n << " at " << k;
    }
  }
  EXPECT_FALSE(SameText("abc", "abcd"));
}

TEST(TextMap, ForgetsEverythingOnClear) {
  TextMap<int> map;
  EXPECT_EQ(map.Find("x"), nullptr);  // an empty map answers too
  map.Insert("x", 1);
  map.Clear();
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_FALSE(map.Contains("x"));
  EXPECT_TRUE(map.Insert("x", 2).second);
  EXPECT_EQ(*map.Find("x"), 2);
}

}  // namespace
}  // namespace brisel
