#pragma once
// Encodings already made during a compile, by statement text: programs repeat their texts, the
// sizing texts with placeholders all the more, and an encoding depends on its text alone. What it
// hands out stays where it is until Clear.
#include <string_view>

#include "library/common/TextMap.h"
#include "library/common/TextStore.h"
#include "library/encoder/Encoder.h"

namespace brisel {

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

  void Clear() {
    index_.Clear();
    texts_.Clear();
    encodings_.Clear();
  }

 private:
  TextMap<const Encoding*> index_;
  TextStore texts_;                 // the keys of index_
  BlockStore<Encoding> encodings_;  // what they point to
};

}  // namespace brisel
