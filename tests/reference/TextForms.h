#pragma once
// Text forms of what the compiler does in place: conversions and cuts that give back whole
// strings, as the rules describe them. The compiler writes digits and pieces straight into its
// texts; the tests take these as their reference, or collect what the compiler hands out into them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/common/SourceHelpers.h"
#include "library/encoder/BitString.h"
#include "library/encoder/HexConvert.h"

namespace brisel {

namespace reference_detail {
inline std::string Hex(unsigned value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return out;
}
}  // namespace reference_detail

// The low byte: -18 -> "EE".
inline std::string ValueToHex2(std::int16_t value) {
  return reference_detail::Hex(static_cast<std::uint16_t>(value) & 0xFF, 2);
}

// The 16-bit pattern: -2 -> "FFFE".
inline std::string ValueToHex4(std::int16_t value) {
  return reference_detail::Hex(static_cast<std::uint16_t>(value), 4);
}

// The first eight characters as a byte: "1" is a set bit, anything else or nothing a clear one.
inline std::uint8_t BitsToByte(std::string_view bits) {
  unsigned value = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    value <<= 1;
    if (k < bits.size() && bits[k] == '1') value |= 1;
  }
  return static_cast<std::uint8_t>(value);
}

// Replaces the n-th occurrence of `letter` in `pattern` by the n-th character of `field`, removes
// occurrences left without a character, and inserts leftover field characters behind the last one.
inline BitString SubstituteField(const BitString& pattern, std::string_view field, char letter) {
  if (pattern.View().find(letter) == std::string_view::npos) return pattern;
  BitString out;
  std::size_t used = 0;
  std::size_t behindLast = 0;
  for (char c : pattern.View()) {
    if (c != letter) {
      out.Push(c);
    } else if (used < field.size()) {
      out.Push(field[used++]);
      behindLast = out.Size();
    }
  }
  if (used == field.size()) return out;
  BitString joined;
  joined.Append(out.View().substr(0, behindLast));
  joined.Append(field.substr(used));
  joined.Append(out.View().substr(behindLast));
  return joined;
}

// The pieces that ForEachAddressPart hands out, collected.
inline std::vector<std::string> SplitAddressParts(std::string_view text) {
  std::vector<std::string> parts;
  ForEachAddressPart(text, [&](std::string_view piece) { parts.emplace_back(piece); });
  return parts;
}

// The operand as AppendRenderedOperand writes it.
inline std::string RenderOperand(std::string_view operand, std::int16_t value, bool shortForm) {
  std::string out;
  AppendRenderedOperand(out, operand, value, shortForm);
  return out;
}

}  // namespace brisel
