#pragma once
// The instruction encoder: one statement text to its machine code, through the first form of its
// mnemonic whose operand words match the statement's operands.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "library/encoder/BitString.h"
#include "library/encoder/PatternRuns.h"

namespace brisel {

struct PreparedForm;

// The bytes of one statement. Well-formed statements give at most 6; a malformed one gives fewer.
class EncodedBytes {
 public:
  static constexpr std::size_t kCapacity = 16;
  void Push(std::uint8_t b) {
    if (size_ < kCapacity) data_[size_++] = b;
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }
  std::span<const std::uint8_t> Span() const { return {data_.data(), size_}; }

 private:
  std::array<std::uint8_t, kCapacity> data_{};
  std::uint8_t size_ = 0;
};

// What encoding one statement text gives: its bytes, whether a form matched, and the four result
// flags of an encoding as it leaves them. Touches no state.
struct Encoding {
  EncodedBytes Bytes;
  bool Matched = false;
  bool InstructionKnown = false;
  bool OperandsValid = false;
  bool MemorySyntaxValid = true;
  bool OperandSyntaxValid = true;
  const PreparedForm* Form = nullptr;  // the form that matched
};
Encoding Encode(std::string_view text);

// The encoding of a text of the same shape as the matched text that `shape` was made of: the
// same but for the digits of numbers, each number written with as many digits (a sizing
// placeholder and the value written in its place, say). Such texts match the same form, with
// the same flags but those that the fields decide, so the form is not looked for again.
Encoding EncodeSameShape(const Encoding& shape, std::string_view text);

// Whether some form of the statement's mnemonic matches, by the search that Encode makes, and the
// class of the last operand as that search found it (`classified` is false when the text has no
// operand piece or names no mnemonic). Fills nothing.
struct FormMatch {
  bool Matched = false;
  bool Classified = false;
  bool LastHasClass = false;
};
FormMatch MatchForm(std::string_view text);

// The bytes of a pattern (as runs) with the letters 'a', 'b' and 'c' filled from the three fields
// in one go, as substituting them letter after letter would (the n-th letter of a run takes the
// field's n-th character, a letter without one is left out, and what is left of the field goes
// behind the letter's last run), cut into bytes of eight bit
// characters (a short last one padded with zeros). Without fields the letters stay and read as 0.
EncodedBytes PatternBytes(std::span<const PatternRun> runs,
                          std::span<const std::string_view> fields);

}  // namespace brisel
