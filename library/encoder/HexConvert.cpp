#include "library/encoder/HexConvert.h"

#include "library/common/SourceHelpers.h"

namespace brisel {
namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

std::u16string Hex(unsigned value, int digits) {
  std::u16string out(static_cast<std::size_t>(digits), u'0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return out;
}

}  // namespace

std::u16string ByteToHex(std::uint8_t byte) {
  return Hex(byte, 2);
}

std::int16_t HexToValue(std::u16string_view text) {
  unsigned value = 0;
  for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
    const char16_t c = text[i];
    int d = -1;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace brisel
