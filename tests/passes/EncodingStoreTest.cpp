#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "library/encoder/HexConvert.h"
#include "library/encoder/InstructionTable.h"
#include "library/passes/EncodingStore.h"

namespace brisel {
namespace {

std::string MovText(int value) {
  std::string text = "mov ax,";
  AppendHexDigits(text, static_cast<std::int16_t>(value), 4);
  return text;
}

// Each text is encoded once and keeps its number; encodings stay what they were made as while
// thousands more are kept after them, and a Clear starts the numbering again.
TEST(EncodingStore, KeepsEachTextsEncodingUnderOneNumber) {
  BuildInstructionTable();
  EncodingStore store;
  std::vector<EncodingId> ids;
  for (int v = 0; v < 3000; ++v) ids.push_back(store.EncodeOnce(MovText(v)));
  EXPECT_EQ(std::set<EncodingId>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);  // 0 stands for none
  for (int v = 0; v < 3000; ++v) {
    const std::string text = MovText(v);
    EXPECT_EQ(store.EncodeOnce(text), ids[v]) << text;
    const Encoding& kept = store[ids[v]];
    const Encoding fresh = Encode(text);
    ASSERT_TRUE(kept.Matched) << text;
    EXPECT_EQ(std::vector(kept.Bytes.Span().begin(), kept.Bytes.Span().end()),
              std::vector(fresh.Bytes.Span().begin(), fresh.Bytes.Span().end()))
        << text;
    EXPECT_EQ(store.TextLength(ids[v]), text.size());
  }
  int made = 0;
  const EncodingId again = store.EncodeOnce(MovText(7), [&made](std::string_view t) {
    ++made;
    return Encode(t);
  });
  EXPECT_EQ(again, ids[7]);
  EXPECT_EQ(made, 0);
  store.Clear();
  EXPECT_EQ(store.EncodeOnce(MovText(5)), ids[0]);  // numbering starts again
  EXPECT_EQ(store[ids[0]].Bytes[1], 0x05);
}

// A shape is found by all its numbers and its operand count: an empty last operand (number 0) is
// not a missing one. Every shape stays found through the table's growth.
TEST(EncodingStore, FindsEncodingsByShape) {
  EncodingStore store;
  const Shape twoOperands = Shape::Of(7, {3, 0, 0}, 2);
  const Shape threeOperands = Shape::Of(7, {3, 0, 0}, 3);
  EXPECT_EQ(store.FindShape(twoOperands), nullptr);
  store.AddShape(twoOperands, 11);
  ASSERT_NE(store.FindShape(twoOperands), nullptr);
  EXPECT_EQ(*store.FindShape(twoOperands), 11u);
  EXPECT_EQ(store.FindShape(threeOperands), nullptr);

  const auto shapeOf = [](std::uint32_t i) { return Shape::Of(i % 7, {i, i * 31, i >> 3}, 3); };
  for (std::uint32_t i = 1; i <= 5000; ++i) store.AddShape(shapeOf(i), i + 100);
  for (std::uint32_t i = 1; i <= 5000; ++i) {
    const EncodingId* found = store.FindShape(shapeOf(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i + 100);
  }
  EXPECT_EQ(*store.FindShape(twoOperands), 11u);
  store.Clear();
  EXPECT_EQ(store.FindShape(shapeOf(1)), nullptr);
}

}  // namespace
}  // namespace brisel
