#pragma once
// Numbers as the passes and the encoder pass them around: hexadecimal digit text.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/common/SourceHelpers.h"

namespace brisel {

std::u16string ByteToHex(std::uint8_t byte);        // 10 -> "0A"
std::int16_t HexToValue(std::u16string_view text);  // "FFFF" -> -1, "FF" -> 255

// Appends to `out` (a std::u16string or a TextBuffer) the operand with every symbol reference
// replaced by `value`: four digits directly after "[", else two digits when `shortForm` is set and
// the value lies in -128..127, else four.
template <typename Text>
void AppendRenderedOperand(Text& out, std::u16string_view operand, std::int16_t value,
                           bool shortForm) {
  if (operand.find(u'@') == std::u16string_view::npos) {
    out += operand;
    return;
  }
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const auto hex = [&](int digits) {
    const auto v = static_cast<std::uint16_t>(value);
    for (int i = digits - 1; i >= 0; --i) out.push_back(kDigits[(v >> (4 * i)) & 15]);
  };
  const int shortDigits = shortForm && value >= -128 && value <= 127 ? 2 : 4;
  bool afterBracket = false;  // a reference right after "[" is written in four digits
  ForEachAddressPart(operand, [&](std::u16string_view piece) {
    if (piece.starts_with(u'@'))
      hex(afterBracket ? 4 : shortDigits);
    else
      out.append(piece);
    afterBracket = piece.size() == 1 && piece[0] == u'[';
  });
}

}  // namespace brisel
