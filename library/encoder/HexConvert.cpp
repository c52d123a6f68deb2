/*
 * Turns a byte into hexadecimal text and such text back into a number, and cuts a memory operand
 * with a summed displacement into its head and terms. The cut adds nothing up and resolves no
 * reference; AppendRenderedOperand writes one value in place of all the terms. Nothing here keeps
 * state between calls.
 */
#include "library/encoder/HexConvert.h"

#include <algorithm>

#include "library/common/SourceHelpers.h"

namespace brisel {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

std::string Hex(unsigned value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return out;
}

// Two or four hexadecimal digits, as a displacement term is written.
bool IsHexDigits(std::string_view text) {
  if (text.size() != 2 && text.size() != 4) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

// The result's views point into the characters of `operand`, which must outlive them.
std::optional<SummedOperand> SplitSummedOperand(std::string_view operand) {
  if (operand.size() < 4 || (operand[0] != 'b' && operand[0] != 'w') || operand[1] != '[' ||
      operand.back() != ']') {
    return std::nullopt;
  }
  const std::string_view inner = operand.substr(2, operand.size() - 3);
  const auto isRegister = [](std::string_view part, std::string_view a, std::string_view b) {
    return part == a || part == b;
  };
  // The base registers: bx or bp, then si or di; or one of the four alone.
  std::size_t termsAt = 0;
  std::size_t plus = inner.find('+');
  const std::string_view first = inner.substr(0, plus);
  if (isRegister(first, "bx", "bp") || isRegister(first, "si", "di")) {
    // For "b[bx+si+@t+01]" termsAt goes from 3 to 6, so the head is "b[bx+si+" and the terms
    // "@t+01". With registers alone the terms are empty, which the loop below rejects.
    termsAt = plus == std::string_view::npos ? inner.size() : plus + 1;
    plus = inner.find('+', termsAt);
    const std::string_view second = inner.substr(termsAt, plus - termsAt);
    if (isRegister(first, "bx", "bp") && isRegister(second, "si", "di"))
      termsAt = plus == std::string_view::npos ? inner.size() : plus + 1;
  }
  const std::string_view terms = inner.substr(termsAt);
  std::size_t count = 0;
  bool reference = false;
  // The break skips the increment, so count ends one below the number of terms: 1 for "@t+01", 0
  // for "@t".
  for (std::size_t start = 0;; ++count) {
    const std::size_t end = std::min(terms.find('+', start), terms.size());
    const std::string_view term = terms.substr(start, end - start);
    if (term.size() > 1 && term[0] == '@')
      reference = true;
    else if (!IsHexDigits(term))
      return std::nullopt;
    if (end == terms.size()) break;
    start = end + 1;
  }
  if (count < 1 || !reference) return std::nullopt;  // one term: a displacement as it stands
  return SummedOperand{operand.substr(0, 2 + termsAt), terms, termsAt > 0};
}

std::string ByteToHex(std::uint8_t byte) {
  return Hex(byte, 2);
}

// Reads at most four digits and stops at the first other character: "1G" gives 1, an empty text 0.
std::int16_t HexToValue(std::string_view text) {
  unsigned value = 0;
  for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
    const char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace brisel
