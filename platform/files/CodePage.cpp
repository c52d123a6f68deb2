/*
 * Converts text between Windows-1251 bytes, UTF-16 and UTF-8. Bytes decode through a 256-entry
 * table built at compile time; encoding uses arithmetic for ASCII and the main Cyrillic range and
 * searches kHigh1251 for the rest. EncodeSourceText adds a four-byte escape form that
 * ReadSourceChar undoes, so the two must agree bit for bit, and the escaped flag has to travel
 * with the bytes. The UTF-8 functions replace malformed input instead of reporting failure. No
 * state is kept between calls.
 */
#include "platform/files/CodePage.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Characters of the bytes 80h..BFh; C0h..FFh are U+0410..U+044F.
constexpr std::array<char16_t, 64> kHigh1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr char32_t kReplacement = 0xFFFD;

// Byte E0h gives 0x0410 + 0x20 = U+0430, and byte 88h takes entry 8 of the table, U+20AC.
constexpr char16_t Char1251(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
  return kHigh1251[byte - 0x80];
}

// Expects a valid code point, neither a surrogate nor above 10FFFFh; ToUtf8 sees to that
// beforehand. U+0410 comes out as D0h 90h: 0x410 >> 6 is 10h, and the low six bits are 10h as
// well.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // What remains fits in 20 bits, ten for each half. U+1F600 leaves F600h, which splits into 3Dh
    // and 200h and gives D83Dh DE00h.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

// How many continuation bytes follow a lead byte; -1 for a byte that cannot lead.
int ContinuationCount(std::uint8_t lead) {
  if (lead < 0x80) return 0;
  // C0h and C1h could start only overlong forms of ASCII, and bytes from F5h up would lead past
  // U+10FFFF, so neither range counts as a lead.
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

constexpr auto kFrom1251 = [] {
  std::array<char16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = Char1251(static_cast<std::uint8_t>(b));
  return t;
}();

// The byte that starts an escaped character; the code page has no character of its own for it.
constexpr char kEscape = '\x98';

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

char16_t CharFrom1251(std::uint8_t byte) {
  return kFrom1251[byte];
}

std::optional<std::uint8_t> CharTo1251(char16_t ch) {
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  if (ch >= 0x0410 && ch <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (ch - 0x0410));
  // Reached by characters outside the two computed ranges: U+0401 is found at index 40 and gives
  // A8h. U+0098 is found too, at index 24, and gives 98h.
  for (std::size_t i = 0; i < kHigh1251.size(); ++i) {
    if (kHigh1251[i] == ch) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

std::u16string Decode1251(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(CharFrom1251(static_cast<std::uint8_t>(c)));
  return out;
}

std::size_t ByteOrderMarkSize(std::string_view bytes) {
  return bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

void MakeLoneReturnsFeeds(std::span<char> bytes) {
  // Lone CRs are rare (old files); most files have none, and are passed over at once.
  const std::string_view text(bytes.data(), bytes.size());
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    // A CR at the very end counts as lone. The write goes into the bytes that text views, but the
    // search resumes behind it, so "\r\r\n" becomes "\n\r\n" with the pair intact.
    if (at + 1 == text.size() || text[at + 1] != '\n') bytes[at] = '\n';
  }
}

void NormaliseLineEnds(std::string& bytes) {
  // The mark goes first, so that a file holding nothing else becomes empty and gets no line end.
  bytes.erase(0, ByteOrderMarkSize(bytes));
  MakeLoneReturnsFeeds(bytes);
  // After the step above a final CR has already become a LF, so testing for LF alone does not add
  // a second line end.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
}

std::u16string Decode1251Lines(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::u16string text;
  // The extra eighth is an estimate of the growth from single line ends turned into pairs; a text
  // with more of them still works, at the cost of a reallocation.
  text.reserve(bytes.size() + bytes.size() / 8 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' && i > 0 && bytes[i - 1] == '\r') continue;  // its CR wrote the pair
    if (c == '\r' || c == '\n')
      text += u"\r\n";
    else
      text += CharFrom1251(static_cast<std::uint8_t>(c));
  }
  // Empty input stays empty rather than becoming one blank line.
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') text += u"\r\n";
  return text;
}

std::string EncodeSourceText(std::u16string_view text, bool& escaped) {
  // Only a CR LF pair ends a line of such a text.
  const auto plain = [&](std::size_t i) -> std::optional<std::uint8_t> {
    // The test takes an index, not a character, because a CR or LF is plain or not depending on
    // its neighbour.
    const char16_t c = text[i];
    if (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) return std::nullopt;
    if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) return std::nullopt;
    // CharTo1251 would give 98h for U+0098, which is the escape byte, so that character has to be
    // escaped itself.
    return c == 0x0098 ? std::nullopt : CharTo1251(c);
  };
  escaped = false;
  // Starts at one byte per character and grows by three for each escape, so n plus the characters
  // still to come equals out.size() after every step, and the string is exactly full at the end.
  std::string out(text.size(), '\0');
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80 && c != u'\r' && c != u'\n') {  // most characters
      out[n++] = static_cast<char>(c);
    } else if (const std::optional<std::uint8_t> code = plain(i)) {
      out[n++] = static_cast<char>(*code);
    } else {
      escaped = true;
      out.resize(out.size() + 3);
      out[n++] = kEscape;
      // The 16 bits are split 6, 5 and 5. U+4E2D gives 13h, 11h and 0Dh, written as 93h 91h 8Dh
      // after the escape byte.
      out[n++] = static_cast<char>(0x80 | (c >> 10));
      out[n++] = static_cast<char>(0x80 | ((c >> 5) & 0x1F));
      out[n++] = static_cast<char>(0x80 | (c & 0x1F));
    }
  }
  return out;
}

SourceChar ReadSourceChar(std::string_view bytes, bool escaped) {
  // The length is 0 here, so a caller that loops must stop on empty input or it will not advance.
  if (bytes.empty()) return {};
  // An escape byte with fewer than three bytes behind it is read as the single character U+0098,
  // which keeps the read inside the view.
  if (!escaped || bytes[0] != kEscape || bytes.size() < 4)
    return {CharFrom1251(static_cast<std::uint8_t>(bytes[0])), 1};
  // The mask also removes the sign extension of a negative char. 93h 91h 8Dh give 4C00h | 220h |
  // 0Dh, which is 4E2Dh again.
  const auto part = [&](std::size_t k) { return static_cast<unsigned>(bytes[k]) & 0x3F; };
  return {static_cast<char16_t>(part(1) << 10 | (part(2) & 0x1F) << 5 | (part(3) & 0x1F)), 4};
}

std::u16string DecodeSourceBytes(std::string_view bytes, bool escaped) {
  std::u16string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const SourceChar c = ReadSourceChar(bytes, escaped);
    out += c.ch;
    bytes.remove_prefix(c.length);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const int extra = ContinuationCount(lead);
    if (extra < 0) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead: 1Fh, 0Fh or 07h for one, two or three
    // continuation bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    std::size_t n = 1;
    for (; n <= static_cast<std::size_t>(extra) && i + n < text.size(); ++n) {
      const auto next = static_cast<std::uint8_t>(text[i + n]);
      // The byte that breaks the sequence is not consumed and is read next as a lead of its own:
      // E2h 82h 41h gives one U+FFFD and then "A".
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    // Indexed by the number of continuation bytes, the least value that needs such a length. E0h
    // 80h 80h decodes to 0, below 800h, and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    const bool complete = n == static_cast<std::size_t>(extra) + 1;
    if (!complete || c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      c = kReplacement;
    }
    AppendUtf16(out, c);
    i += n;
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // D83Dh DE00h gives 10000h + F400h + 200h = 1F600h. The length test comes before the look at
    // the next unit, so a high surrogate at the end falls through to the replacement.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace platform
