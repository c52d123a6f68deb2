#pragma once
// Encodings already made during a compile, by statement text: programs repeat their texts, the
// sizing texts with placeholders all the more, and an encoding depends on its text alone. What it
// hands out stays where it is until Clear.
//
// A statement's sizing is also found by its shape: the numbers of the texts that its sizing text is
// made of (the mnemonic, and each operand with placeholders for its references). Equal shapes make
// equal texts, so a statement whose shape was seen needs no text built, hashed and compared.
#include <cstdint>
#include <string_view>

#include "library/common/TextMap.h"
#include "library/common/TextStore.h"
#include "library/encoder/Encoder.h"

namespace brisel {

// The encoding of a shape's text, and the text's length.
struct ShapeEncoding {
  const Encoding* encoding = nullptr;
  std::uint32_t length = 0;
};

class EncodingStore {
 public:
  // The encoding of `text`, made on its first use.
  const Encoding& EncodeOnce(std::string_view text) {
    return EncodeOnce(text, [](std::string_view t) { return Encode(t); });
  }
  // The same, made by `encode` (which must give what Encode gives).
  template <typename Make>
  const Encoding& EncodeOnce(std::string_view text, Make&& encode) {
    if (const Encoding* const* found = index_.Find(text)) return **found;
    Encoding& made = encodings_.Take(1)[0];
    made = encode(text);
    index_.Insert(texts_.Keep(text), &made);
    return made;
  }

  // What a shape (its key's bytes) was found to give, or null.
  const ShapeEncoding* FindShape(std::string_view key) const { return shapes_.Find(key); }
  const ShapeEncoding& AddShape(std::string_view key, ShapeEncoding encoding) {
    return *shapes_.Insert(texts_.Keep(key), encoding).first;
  }

  void Clear() {
    index_.Clear();
    shapes_.Clear();
    texts_.Clear();
    encodings_.Clear();
  }

 private:
  TextMap<const Encoding*> index_;
  TextMap<ShapeEncoding> shapes_;
  TextStore texts_;                 // the keys of index_ and shapes_
  BlockStore<Encoding> encodings_;  // what they point to
};

}  // namespace brisel
