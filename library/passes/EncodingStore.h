#pragma once
// Encodings already made during a compile, by statement text and by statement shape: programs
// repeat their texts, the sizing texts with placeholders all the more, and an encoding depends on
// its text alone. Each is named by a small number, which stays valid until Clear.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "library/common/TextMap.h"
#include "library/common/TextStore.h"
#include "library/encoder/Encoder.h"
#include "library/passes/ShapeMap.h"

namespace brisel {

// An encoding of the store by its number; 0 is none.
using EncodingId = std::uint32_t;

class EncodingStore {
 public:
  // The encoding of `text`, made on its first use.
  EncodingId EncodeOnce(std::string_view text) {
    return EncodeOnce(text, [](std::string_view t) { return Encode(t); });
  }
  // The same, made by `encode` (which must give what Encode gives).
  template <typename Make>
  EncodingId EncodeOnce(std::string_view text, Make&& encode) {
    if (const EncodingId* found = index_.Find(text)) return *found;
    const EncodingId id = Add(encode(text), text.size());
    index_.Insert(texts_.Keep(text), id);
    return id;
  }

  // The encoding of `text`, which is not looked for by its text again: a sizing text is looked for
  // by its shape, which names one text only.
  EncodingId EncodeNew(std::string_view text) { return Add(Encode(text), text.size()); }

  const Encoding& operator[](EncodingId id) const {
    return blocks_[id / kBlockSize]->encodings[id % kBlockSize].encoding;
  }
  // The length of the text that the encoding was made of.
  std::size_t TextLength(EncodingId id) const {
    return blocks_[id / kBlockSize]->textLengths[id % kBlockSize];
  }

  // The places of the value fields of encoding `id` for a text of its shape whose operands are
  // `operands` (see FindValueFields), found on first use; null when it has none.
  const ValueFields* ValueFieldsOf(EncodingId id, std::span<const std::string_view> operands) {
    std::uint32_t& found = blocks_[id / kBlockSize]->valueFields[id % kBlockSize];
    if (found == kNotLookedFor) {
      const std::optional<ValueFields> fields = FindValueFields((*this)[id], operands);
      found = fields ? static_cast<std::uint32_t>(valueFields_.size()) : kNone;
      if (fields) valueFields_.push_back(*fields);
    }
    return found == kNone ? nullptr : &valueFields_[found];
  }

  // The encoding of a shape's sizing text, if the shape was seen.
  const EncodingId* FindShape(const Shape& shape) const { return shapes_.Find(shape); }
  void AddShape(const Shape& shape, EncodingId id) { shapes_.Add(shape, id); }

  void Clear() {
    index_.Clear();
    shapes_.Clear();
    valueFields_.clear();
    texts_.Clear();
    count_ = 1;
  }

 private:
  // Encodings are kept in blocks that never move. A block's slots are left unfilled when it is
  // made, so that the memory touched grows with the encodings made. Number 0 stands for none.
  static constexpr std::size_t kBlockSize = 1024;
  union Slot {
    Slot() {}
    Encoding encoding;
  };
  struct Block {
    Slot encodings[kBlockSize];
    std::uint32_t textLengths[kBlockSize];
    std::uint32_t valueFields[kBlockSize];  // where in valueFields_, kNone, or kNotLookedFor
  };
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  static constexpr std::uint32_t kNotLookedFor = kNone - 1;

  EncodingId Add(const Encoding& encoding, std::size_t textLength) {
    const std::size_t block = count_ / kBlockSize;
    if (block == blocks_.size()) blocks_.push_back(FreshObject<Block>());
    blocks_[block]->encodings[count_ % kBlockSize].encoding = encoding;  // begins its life
    blocks_[block]->textLengths[count_ % kBlockSize] = static_cast<std::uint32_t>(textLength);
    blocks_[block]->valueFields[count_ % kBlockSize] = kNotLookedFor;
    return static_cast<EncodingId>(count_++);
  }

  TextMap<EncodingId> index_;
  ShapeMap shapes_;
  std::vector<ValueFields> valueFields_;
  TextStore texts_;  // the keys of index_
  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t count_ = 1;
};

}  // namespace brisel
