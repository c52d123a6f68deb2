#include "platform/files/CodePage.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// Writes one byte as characters. A CR becomes CR LF, and so does a LF, unless it stands right
// behind a CR whose CR LF is already written.
char16_t* DecodeByte(std::uint8_t byte, char16_t* out, bool& afterCr) {
  if (byte != '\r' && byte != '\n') {
    afterCr = false;
    *out = kFrom1251[byte];
    return out + 1;
  }
  const bool pairedLf = byte == '\n' && afterCr;
  afterCr = byte == '\r';
  out[0] = u'\r';
  out[1] = u'\n';
  return out + (pairedLf ? 0 : 2);
}

// Writes `n` bytes as characters at `out`, which has room for 2 * n, and returns the end of what
// it wrote. A block of 32 ASCII bytes is widened at once. Where a line end needs a character put
// in (a CR before a LF that follows no CR, a LF after a CR that no LF follows), it is put in and
// the bytes behind it are widened once more, one place further on; a CR LF pair inside the block
// stands as it is. A block that holds a byte outside ASCII goes byte by byte through the table.
char16_t* DecodeBytes(const std::uint8_t* in, std::size_t n, char16_t* out, bool& afterCrState) {
  bool afterCr = afterCrState;
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 32;
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const auto load = [](const std::uint8_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  };
  const auto widen = [&](const std::uint8_t* from, char16_t* to) {
    const __m128i low = load(from);
    const __m128i high = load(from + 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_unpacklo_epi8(high, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 24), _mm_unpackhi_epi8(high, zero));
  };
  // Bit k of the result: byte k of the block matches.
  const auto matches = [](__m128i low, __m128i high, __m128i byte) {
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, byte))) |
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, byte))) << 16);
  };
  // Widening after a line end reads up to a block further: the last two blocks' worth go byte by
  // byte. So does a block that starts with the LF of a CR whose CR LF is written already.
  for (; n - i >= 2 * kBlock; i += kBlock) {
    const __m128i low = load(in + i);
    const __m128i high = load(in + i + 16);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0 || (afterCr && in[i] == '\n')) {
      for (std::size_t k = 0; k < kBlock; ++k) out = DecodeByte(in[i + k], out, afterCr);
      continue;
    }
    widen(in + i, out);
    const std::uint64_t lfs = matches(low, high, lf);
    const std::uint64_t crs = matches(low, high, cr);
    // Bit k: a character goes in before byte k of the block (k = 32: behind the block). A CR at
    // the block's end gets its LF here, and a LF that follows it starts the next block.
    const std::uint64_t crBefore = lfs & ~(crs << 1);
    const std::uint64_t lfBefore = (crs & ~(lfs >> 1)) << 1;
    std::size_t added = 0;
    for (std::uint64_t put = crBefore | lfBefore; put != 0; put &= put - 1, ++added) {
      const auto at = static_cast<std::size_t>(std::countr_zero(put));
      out[at + added] = (lfBefore >> at & 1) != 0 ? u'\n' : u'\r';
      widen(in + i + at, out + at + added + 1);
    }
    out += kBlock + added;
    afterCr = (crs >> (kBlock - 1) & 1) != 0;
  }
#endif
  for (; i < n; ++i) out = DecodeByte(in[i], out, afterCr);
  afterCrState = afterCr;
  return out;
}

// The bytes are decoded a step at a time into a buffer that stays in the cache, and appended.
constexpr std::size_t kStepBytes = 4096;

// Maps in the memory of `count` characters at `from` in one call, where the system offers it:
// memory fresh from the system otherwise faults a page at a time as it is first written, which
// costs more than the decoding. Nothing but speed depends on it.
void MapIn([[maybe_unused]] const char16_t* from, [[maybe_unused]] std::size_t count) {
#if defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kFewest = 64 * 1024;  // for fewer characters the call is not worth it
  if (count < kFewest) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(from + count);
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
  Lines1251Decoder decoder(bytes.size());
  decoder.Add(bytes);
  return decoder.Finish();
}

Lines1251Decoder::Lines1251Decoder(std::size_t expectedBytes) {
  // A byte gives one character, a LF without a CR two; room for a line end every eight bytes
  // holds the texts of programs (lines are longer), and the text grows for one that needs more.
  // Every byte but the byte-order mark's three fills the text.
  text_.reserve(expectedBytes + expectedBytes / 8 + 2);
  if (expectedBytes > kByteOrderMark.size())
    MapIn(text_.data(), expectedBytes - kByteOrderMark.size());
}

void Lines1251Decoder::Add(std::string_view bytes) {
  // The first bytes are held back while they may be the mark; when they turn out not to be, they
  // are text.
  while (!pastMark_ && !bytes.empty()) {
    if (bytes.front() == kByteOrderMark[markBytes_]) {
      bytes.remove_prefix(1);
      pastMark_ = ++markBytes_ == kByteOrderMark.size();
    } else {
      pastMark_ = true;
      Decode(kByteOrderMark.substr(0, markBytes_));
    }
  }
  Decode(bytes);
}

void Lines1251Decoder::Decode(std::string_view bytes) {
  if (bytes.empty()) return;
  std::array<char16_t, 2 * kStepBytes> buffer;
  for (std::size_t start = 0; start < bytes.size(); start += kStepBytes) {
    const std::size_t n = std::min(kStepBytes, bytes.size() - start);
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data() + start);
    const char16_t* end = DecodeBytes(in, n, buffer.data(), afterCr_);
    text_.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  }
  lineOpen_ = bytes.back() != '\r' && bytes.back() != '\n';
}

std::u16string Lines1251Decoder::Finish() {
  if (!pastMark_) {
    pastMark_ = true;
    Decode(kByteOrderMark.substr(0, markBytes_));
  }
  if (lineOpen_) text_ += u"\r\n";
  std::u16string text = std::move(text_);
  *this = Lines1251Decoder();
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
