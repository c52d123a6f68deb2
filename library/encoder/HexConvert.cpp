#include "library/encoder/HexConvert.h"

#include <algorithm>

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

// Two or four hexadecimal digits, as a displacement term is written.
bool IsHexDigits(std::u16string_view text) {
  if (text.size() != 2 && text.size() != 4) return false;
  for (const char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
      return false;
  }
  return true;
}

}  // namespace

std::optional<SummedOperand> SplitSummedOperand(std::u16string_view operand) {
  if (operand.size() < 4 || (operand[0] != u'b' && operand[0] != u'w') || operand[1] != u'[' ||
      operand.back() != u']') {
    return std::nullopt;
  }
  const std::u16string_view inner = operand.substr(2, operand.size() - 3);
  const auto isRegister = [](std::u16string_view part, std::u16string_view a,
                             std::u16string_view b) { return part == a || part == b; };
  // The base registers: bx or bp, then si or di; or one of the four alone.
  std::size_t termsAt = 0;
  std::size_t plus = inner.find(u'+');
  const std::u16string_view first = inner.substr(0, plus);
  if (isRegister(first, u"bx", u"bp") || isRegister(first, u"si", u"di")) {
    termsAt = plus == std::u16string_view::npos ? inner.size() : plus + 1;
    plus = inner.find(u'+', termsAt);
    const std::u16string_view second = inner.substr(termsAt, plus - termsAt);
    if (isRegister(first, u"bx", u"bp") && isRegister(second, u"si", u"di"))
      termsAt = plus == std::u16string_view::npos ? inner.size() : plus + 1;
  }
  const std::u16string_view terms = inner.substr(termsAt);
  std::size_t count = 0;
  bool reference = false;
  for (std::size_t start = 0;; ++count) {
    const std::size_t end = std::min(terms.find(u'+', start), terms.size());
    const std::u16string_view term = terms.substr(start, end - start);
    if (term.size() > 1 && term[0] == u'@')
      reference = true;
    else if (!IsHexDigits(term))
      return std::nullopt;
    if (end == terms.size()) break;
    start = end + 1;
  }
  if (count < 1 || !reference) return std::nullopt;  // one term: a displacement as it stands
  return SummedOperand{operand.substr(0, 2 + termsAt), terms, termsAt > 0};
}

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
