#include "platform/files/CodePage.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/threads/Parallel.h"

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

constexpr char16_t Char1251(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
  return kHigh1251[byte - 0x80];
}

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
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

// How many continuation bytes follow a lead byte; -1 for a byte that cannot lead.
int ContinuationCount(std::uint8_t lead) {
  if (lead < 0x80) return 0;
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

// Hands the bytes to `run` in pieces that hold no line end, and calls `lineEnd` for each line end:
// a CR LF pair, a lone CR, a lone LF.
template <typename Run, typename LineEnd>
void ForEachLinePiece(std::string_view bytes, Run&& run, LineEnd&& lineEnd) {
  const bool anyCr = bytes.find('\r') != std::string_view::npos;  // files from Linux have none
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (!anyCr) {
      run(bytes.substr(start, end - start));
      if (end == bytes.size()) return;
      lineEnd();
      start = end + 1;
      continue;
    }
    // CRs inside the line end lines of their own; one just before the LF pairs with it.
    std::size_t from = start;
    bool paired = false;
    while (true) {
      const std::size_t found = bytes.substr(from, end - from).find('\r');
      const std::size_t cr = found == std::string_view::npos ? end : from + found;
      run(bytes.substr(from, cr - from));
      if (cr == end) break;
      lineEnd();
      from = cr + 1;
      if (from == end) {
        paired = end < bytes.size();
        break;
      }
    }
    if (end == bytes.size()) return;
    if (!paired) lineEnd();
    start = end + 1;
  }
}

// Writes a run of bytes as characters: widened as they are, and through the table when the run
// turns out to hold a byte outside ASCII.
char16_t* DecodeRun(std::string_view run, char16_t* out) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(run.data());
  const std::size_t n = run.size();
  std::uint8_t high = 0;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = in[i];
    high |= in[i];
  }
  if (high >= 0x80) {
    for (std::size_t i = 0; i < n; ++i) out[i] = kFrom1251[in[i]];
  }
  return out + n;
}

// Below this many bytes a part is not worth a thread of its own.
constexpr std::size_t kBytesPerThread = 128 * 1024;

// The bytes in parts of about the same length, each but the last ending just behind a LF.
std::vector<std::string_view> SplitBehindLineFeeds(std::string_view bytes) {
  const std::size_t count = ThreadsFor(bytes.size(), kBytesPerThread);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t lf = bytes.find('\n', std::max(start, bytes.size() / count * k));
    if (lf == std::string_view::npos) break;
    parts.push_back(bytes.substr(start, lf + 1 - start));
    start = lf + 1;
  }
  parts.push_back(bytes.substr(start));
  return parts;
}

}  // namespace

char16_t CharFrom1251(std::uint8_t byte) {
  return Char1251(byte);
}

std::optional<std::uint8_t> CharTo1251(char16_t ch) {
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  if (ch >= 0x0410 && ch <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (ch - 0x0410));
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

std::u16string Decode1251Lines(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Every line end becomes CR LF, and the last line gets one when it has none. A long text is
  // shared out among threads in parts that end just behind a LF, so that no CR LF pair is cut;
  // each part is walked twice, to count and to write, so that the text is written once without
  // growing.
  const std::vector<std::string_view> parts = SplitBehindLineFeeds(bytes);
  std::vector<std::size_t> offsets(parts.size() + 1, 0);
  ForEachPart(parts.size(), [&](std::size_t k) {
    std::size_t length = 0;
    ForEachLinePiece(
        parts[k], [&](std::string_view run) { length += run.size(); }, [&] { length += 2; });
    offsets[k + 1] = length;
  });
  for (std::size_t k = 0; k < parts.size(); ++k) offsets[k + 1] += offsets[k];
  const bool openEnd = !bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n';
  std::u16string text(offsets.back() + (openEnd ? 2 : 0), u'\0');
  ForEachPart(parts.size(), [&](std::size_t k) {
    char16_t* out = text.data() + offsets[k];
    ForEachLinePiece(
        parts[k], [&](std::string_view run) { out = DecodeRun(run, out); },
        [&] {
          *out++ = u'\r';
          *out++ = u'\n';
        });
  });
  if (openEnd) {
    text[text.size() - 2] = u'\r';
    text[text.size() - 1] = u'\n';
  }
  return text;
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
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    std::size_t n = 1;
    for (; n <= static_cast<std::size_t>(extra) && i + n < text.size(); ++n) {
      const auto next = static_cast<std::uint8_t>(text[i + n]);
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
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
