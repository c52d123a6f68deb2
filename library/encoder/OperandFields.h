#pragma once
// Operand classes and the bit fields that operands put into a pattern.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "library/encoder/BitString.h"

namespace brisel {

enum class OperandClass : std::uint8_t { None, R8, R16, Cc, Sr, M8, M16, I8, I16 };

// Out of ClassName: clang makes a function's own table again on every call while it prepares the
// instruction table, and the steps that takes would pass its limit.
inline constexpr std::array<std::string_view, 9> kClassNames = {"",   "r8",  "r16", "cc", "sr",
                                                                "m8", "m16", "i8",  "i16"};

// "r8", "r16", ... or "" for None.
constexpr std::string_view ClassName(OperandClass c) {
  return kClassNames[static_cast<std::size_t>(c)];
}

// The class that a form word names, or None for a literal word ("al", "dx", ...).
constexpr OperandClass ClassFromName(std::string_view word) {
  if (word.size() < 2 || word.size() > 3) return OperandClass::None;  // no class name is
  for (int c = 1; c <= 8; ++c) {
    if (ClassName(static_cast<OperandClass>(c)) == word) return static_cast<OperandClass>(c);
  }
  return OperandClass::None;
}

// True for exactly two or four hexadecimal digits, in either case.
bool IsHexNumber(std::string_view text);

// True for memory at a direct address of four hexadecimal digits: a size letter, the digits in
// brackets ("w[0100]").
bool IsDirectAddress(std::string_view text);
// The digits of a memory operand that its field ends with, as they are written: a direct
// address ("w[0100]"), or the one displacement after base registers ("b[bx+05]",
// "w[bp+si+1234]"). Null for any other operand, and for a sum of terms.
std::optional<std::string_view> MemoryValueDigits(std::string_view text);

// The class of an operand text.
OperandClass ClassOf(std::string_view text);

// 3- or 4-character codes, or empty for a name that is not in the table.
BitString RegisterCode8(std::string_view name);
BitString RegisterCode16(std::string_view name);
BitString SegmentCode(std::string_view name);
BitString ConditionCode(std::string_view name);

// 8 or 16 characters (low byte first), or empty for any other length.
BitString ImmediateField(std::string_view digits);
// The same field as a number: its `length` characters are the low bits of `bits`, the first
// character the highest.
struct ImmediateBits {
  unsigned bits = 0;
  unsigned length = 0;
};
ImmediateBits ImmediateValue(std::string_view digits);
// The field of an operand for the word that the matching form names, by its class (None for a
// literal word); `memoryValid` is cleared for a malformed memory operand.
BitString OperandField(std::string_view text, OperandClass word, bool& memoryValid);
// mod, r/m and displacement bits; `valid` is cleared for a malformed operand.
BitString MemoryField(std::string_view text, bool& valid);

BitString ByteToBits(std::uint8_t byte);

}  // namespace brisel
