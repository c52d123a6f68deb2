#pragma once
// Numbers as the passes and the encoder pass them around: hexadecimal digit text.
#include <cstdint>
#include <string>
#include <string_view>

namespace brisel {

std::u16string ByteToHex(std::uint8_t byte);        // 10 -> "0A"
std::u16string ValueToHex2(std::int16_t value);     // the low byte: -18 -> "EE"
std::u16string ValueToHex4(std::int16_t value);     // the 16-bit pattern: -2 -> "FFFE"
std::int16_t HexToValue(std::u16string_view text);  // "FFFF" -> -1, "FF" -> 255

// The operand with every symbol reference replaced by `value`: four digits directly after "[",
// else two digits when `shortForm` is set and the value lies in -128..127, else four.
std::u16string RenderOperand(std::u16string_view operand, std::int16_t value, bool shortForm);
// The same, appended to `out` (a std::u16string or a TextBuffer).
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
  // The pieces between the marks "[", "+" and "]", as ForEachAddressPart cuts them; a piece that
  // begins with "@" is a reference, written in four digits when a "[" stands right before it.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= operand.size(); ++i) {
    const bool mark =
        i < operand.size() && (operand[i] == u'[' || operand[i] == u'+' || operand[i] == u']');
    if (!mark && i < operand.size()) continue;
    const std::u16string_view piece = operand.substr(start, i - start);
    if (!piece.starts_with(u'@'))
      out.append(piece);
    else
      hex(start > 0 && operand[start - 1] == u'[' ? 4 : shortDigits);
    if (mark) out.push_back(operand[i]);
    start = i + 1;
  }
}

}  // namespace brisel
