#pragma once
// Numbers as the passes and the encoder pass them around: hexadecimal digit text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/common/SourceHelpers.h"

namespace brisel {

std::string ByteToHex(std::uint8_t byte);        // 10 -> "0A"
std::int16_t HexToValue(std::string_view text);  // "FFFF" -> -1, "FF" -> 255

// A memory operand whose displacement is a sum with a symbol reference among its terms
// ("b[bx+@t+01]", "w[02+@arr]"): two or more terms after the base registers, each a reference or
// two or four hexadecimal digits. The terms are written as one displacement, their sum.
struct SummedOperand {
  std::string_view head;   // up to the terms: "b[bx+", "w["
  std::string_view terms;  // "@t+01"
  bool hasBase = false;    // without a base register the sum is an address
};
std::optional<SummedOperand> SplitSummedOperand(std::string_view operand);

// Appends the digits of `value`, as many as given.
template <typename Text>
void AppendHexDigits(Text& out, std::int16_t value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const auto v = static_cast<std::uint16_t>(value);
  for (int i = digits - 1; i >= 0; --i) out.push_back(kDigits[(v >> (4 * i)) & 15]);
}

// The digits of a value written for a reference that does not follow "[" directly: two when the
// statement was sized short and the value lies in -128..127, else four.
constexpr int ReferenceDigits(std::int16_t value, bool shortForm) {
  return shortForm && value >= -128 && value <= 127 ? 2 : 4;
}

// Appends to `out` (a std::string or a TextBuffer) the operand with every symbol reference
// replaced by `value`: four digits directly after "[", else two digits when `shortForm` is set and
// the value lies in -128..127, else four. A summed operand gets `value` as its one displacement,
// by the same rule (four digits without a base register).
template <typename Text>
void AppendRenderedOperand(Text& out, std::string_view operand, std::int16_t value,
                           bool shortForm) {
  if (operand.find('@') == std::string_view::npos) {
    out += operand;
    return;
  }
  const auto hex = [&](int digits) { AppendHexDigits(out, value, digits); };
  const int shortDigits = ReferenceDigits(value, shortForm);
  if (const std::optional<SummedOperand> sum = SplitSummedOperand(operand)) {
    out.append(sum->head);
    hex(sum->hasBase ? shortDigits : 4);
    out.push_back(']');
    return;
  }
  bool afterBracket = false;  // a reference right after "[" is written in four digits
  ForEachAddressPart(operand, [&](std::string_view piece) {
    if (piece.starts_with('@'))
      hex(afterBracket ? 4 : shortDigits);
    else
      out.append(piece);
    afterBracket = piece.size() == 1 && piece[0] == '[';
  });
}

}  // namespace brisel
