#pragma once
// The instruction encoder: one statement text to its machine code, through the first form of its
// mnemonic whose operand words match the statement's operands.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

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
  // Writes the `count` low bits of `value`, the highest first, from bit `bit` of the bytes on (bit
  // 0 is the highest of the first byte); nothing past the last byte.
  void SetBits(std::size_t bit, unsigned count, unsigned value) {
    while (count > 0 && bit / 8 < size_) {
      const unsigned offset = bit % 8;
      const unsigned taken = std::min(8 - offset, count);
      const unsigned shift = 8 - offset - taken;
      const unsigned mask = ((1u << taken) - 1) << shift;
      const unsigned chunk = ((value >> (count - taken)) << shift) & mask;
      std::uint8_t& byte = data_[bit / 8];
      byte = static_cast<std::uint8_t>((byte & ~mask) | chunk);
      bit += taken;
      count -= taken;
    }
  }
  std::span<const std::uint8_t> Span() const { return {data_.data(), size_}; }
  // Copies all kCapacity bytes, the Size() of them and what follows, to `to`: a copy of known
  // length, without a call.
  void CopyWhole(std::uint8_t* to) const { std::memcpy(to, data_.data(), kCapacity); }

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

  // Whether none of the four result flags tells a failure. Every statement of every pass asks:
  // the four lie side by side in the encoding's bytes, and are read from them as one word (a
  // set flag is the byte 1).
  bool Succeeded() const {
    std::uint32_t flags;
    std::memcpy(&flags,
                reinterpret_cast<const unsigned char*>(this) + offsetof(Encoding, InstructionKnown),
                sizeof flags);
    return flags == 0x01010101u;
  }
};
static_assert(std::is_trivially_copyable_v<Encoding> && sizeof(bool) == 1);
static_assert(offsetof(Encoding, OperandsValid) == offsetof(Encoding, InstructionKnown) + 1 &&
              offsetof(Encoding, MemorySyntaxValid) == offsetof(Encoding, InstructionKnown) + 2 &&
              offsetof(Encoding, OperandSyntaxValid) == offsetof(Encoding, InstructionKnown) + 3);
Encoding Encode(std::string_view text);

// The encoding of a text of the same shape as the matched text that `shape` was made of: the
// same but for the digits of numbers, each number written with as many digits (a sizing
// placeholder and the value written in its place, say). Such texts match the same form, with
// the same flags but those that the fields decide, so the form is not looked for again.
Encoding EncodeSameShape(const Encoding& shape, std::string_view text);

// Where the value fields of an encoding lie: for each operand that its form's word takes as an
// immediate (i8, i16), or as memory at a direct address of four digits ("w[0100]"), the runs of
// bits of the bytes that the characters of its value land on, in the order of the characters, as
// the pattern places them (bit 0 is the highest of the first byte). Characters that land past
// what the bytes can hold have no run.
struct ValueFields {
  struct Run {
    std::uint8_t bit = 0;
    std::uint8_t count = 0;
  };
  struct Field {
    static constexpr std::size_t kMostRuns = 6;
    std::uint8_t operand = 0;
    std::uint8_t length = 0;  // characters of the value
    bool address = false;     // the value is the digits that end the memory operand's field
    std::uint8_t runCount = 0;
    std::array<Run, kMostRuns> runs{};
  };
  std::array<Field, 3> fields{};
  std::uint8_t count = 0;
};

// The value fields of `shape`, a matched encoding of a text whose operands are `operands`, each
// without blanks and commas (so that the text cuts into exactly these). Null when the form takes
// no such operands, or when a word of it spells out a number: an operand written as a number
// might then be matched by its spelling rather than as an immediate.
std::optional<ValueFields> FindValueFields(const Encoding& shape,
                                           std::span<const std::string_view> operands);

// What EncodeSameShape gives for the text of `shape`'s mnemonic and `operands`, where `shape`'s
// text differed only in the digits of the operands at `fields`' immediates (as many digits in
// each): the shape's bytes with those fields written again. Null when a value's field is not as
// long as it was.
std::optional<Encoding> PatchValueFields(const Encoding& shape, const ValueFields& fields,
                                         std::span<const std::string_view> operands);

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
