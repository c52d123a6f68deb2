/*
 * Compares UTF-16 names without regard to case and converts GUIDs to and from their braced text.
 * Equality and ordering both go through the same folding of single characters, so a map ordered by
 * NameLess treats two names as one key exactly when SameName does. Formatting writes capital hex
 * digits, while parsing takes either case, so formatted text parses back to the same GUID. Nothing
 * here keeps state between calls.
 */
#include "platform/com/Text.h"

#include <algorithm>
#include <cstdint>

namespace com {
namespace {

// Ranges of capitals: either a block shifted by `delta`, or alternating pairs where each capital
// at the parity of `first` is followed by its small letter.
struct FoldRange {
  char16_t first;
  char16_t last;
  char16_t delta;
  bool pairs;
};
// The ranges must not overlap, as FoldCase uses the first that contains the character. Characters
// in the gaps, such as the multiplication sign 0x00D7, fold to themselves.
constexpr FoldRange kFoldRanges[] = {
    {0x0041, 0x005A, 32, false}, {0x00C0, 0x00D6, 32, false}, {0x00D8, 0x00DE, 32, false},
    {0x0100, 0x012F, 1, true},   {0x0132, 0x0137, 1, true},   {0x0139, 0x0148, 1, true},
    {0x014A, 0x0177, 1, true},   {0x0391, 0x03A1, 32, false}, {0x03A3, 0x03AB, 32, false},
    {0x0400, 0x040F, 80, false}, {0x0410, 0x042F, 32, false}, {0x0460, 0x0481, 1, true},
    {0x048A, 0x04BF, 1, true},   {0x04C1, 0x04CE, 1, true},   {0x04D0, 0x052F, 1, true},
};

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// In a block, 0x0041 becomes 0x0061. In a pair range starting at 0x0139, that capital becomes
// 0x013A, while 0x013A is at an odd offset and is returned unchanged. One unit always gives one
// unit, so folding never changes a name's length.
char16_t FoldCase(char16_t c) {
  for (const FoldRange& range : kFoldRanges) {
    if (c < range.first || c > range.last) continue;
    if (range.pairs && (c - range.first) % 2 != 0) return c;
    return static_cast<char16_t>(c + range.delta);
  }
  return c;
}

// The size test comes first because std::equal reads as many characters from b as a has.
bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

bool NameLess::operator()(std::u16string_view a, std::u16string_view b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); });
}

std::u16string FormatGuid(const GUID& guid) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out = u"{";
  const auto hex = [&](std::uint64_t value, int digits) {
    // Takes the highest digit first and keeps leading zeros, so the text is always 38 characters
    // long.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
      out += kDigits[(value >> shift) & 0xF];
  };
  hex(guid.Data1, 8);
  out += u'-';
  hex(guid.Data2, 4);
  out += u'-';
  hex(guid.Data3, 4);
  out += u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) out += u'-';
    hex(guid.Data4[i], 2);
  }
  out += u'}';
  return out;
}

std::optional<GUID> ParseGuid(std::u16string_view text) {
  // Positions of the separators in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  constexpr std::size_t kLength = 38;
  if (text.size() != kLength || text.front() != u'{' || text.back() != u'}') return std::nullopt;
  std::uint8_t bytes[16];
  std::size_t count = 0;
  // Pairs of digits start at 1, 10, 15, 20 and 25, giving 4 + 2 + 2 + 2 + 6 = 16 bytes, which
  // exactly fills the array. The last pair is at 35 and 36, before the closing brace.
  for (std::size_t i = 1; i + 1 < kLength;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != u'-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[count++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  GUID guid{};
  // The text holds the most significant byte first, so the numbers are built by shifting, whatever
  // the machine's byte order. The cast keeps the top byte from being shifted into the sign bit of
  // an int.
  guid.Data1 =
      static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  std::copy(bytes + 8, bytes + 16, guid.Data4);
  return guid;
}

}  // namespace com
