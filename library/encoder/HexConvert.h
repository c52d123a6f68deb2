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
// The same, appended to `out`.
void AppendRenderedOperand(std::u16string& out, std::u16string_view operand, std::int16_t value,
                           bool shortForm);

}  // namespace brisel
