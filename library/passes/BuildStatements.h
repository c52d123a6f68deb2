#pragma once
// Pass 1, source to statements; its internals open to the tests: cutting a line into tokens and
// normalising operands.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brisel {

struct LineTokens {
  std::u16string Label;
  std::u16string Mnemonic;
  std::vector<std::u16string> Operands;  // at least one, each normalised
  std::u16string OperandText;            // as written, the blanks outside quotes dropped
  // A character literal whose character has no code in the single-byte code page.
  bool UnencodableCharacter = false;
};

LineTokens TokeniseLine(std::u16string_view line);
// The same into `tokens`, whose strings are written over.
void TokeniseLine(std::u16string_view line, LineTokens& tokens);

// Rewrites numbers as hexadecimal digit text; `unencodable` is set for a character literal that
// the code page cannot hold (the literal then stays as written).
std::u16string NormaliseOperand(std::u16string_view operand, bool& unencodable);
void NormaliseOperand(std::u16string_view operand, bool& unencodable, std::u16string& out);
std::u16string HexOfNumber(std::int32_t value);

// The first LF in [p, end), or end; sixteen characters are looked at a time where the processor
// compares eight at once, four at a time otherwise.
inline const char16_t* FindLineFeed(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi16(u'\n');
  for (; end - p >= 16; p += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    // Two bits a character, the first character lowest.
    const auto found =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(low, feed)) |
                                   _mm_movemask_epi8(_mm_cmpeq_epi16(high, feed)) << 16);
    if (found != 0) return p + std::countr_zero(found) / 2;
  }
#endif
  // A bit at the top of every character that is a LF; where one is, the bits above it may be
  // wrong, but none below, so the lowest bit found is right.
  const auto feeds = [](const char16_t* q) {
    constexpr std::uint64_t kOnes = 0x0001000100010001ull;
    constexpr std::uint64_t kHighs = 0x8000800080008000ull;
    constexpr std::uint64_t kFeeds = 0x000A000A000A000Aull;
    std::uint64_t word;
    std::memcpy(&word, q, sizeof word);
    const std::uint64_t x = word ^ kFeeds;  // a zero character where a LF was
    return (x - kOnes) & ~x & kHighs;
  };
  // The first character is the lowest in the word on a little-endian machine.
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 4; p += 4) {
      if (const std::uint64_t found = feeds(p); found != 0) return p + std::countr_zero(found) / 16;
    }
  }
  return std::find(p, end, u'\n');
}

// The lines of a source text handed in as a string: cut at CR LF pairs only.
std::vector<std::u16string_view> SourceLines(std::u16string_view text);

// Where the line that starts at `line` ends: at the CR of the first CR LF pair in [line, end), or
// at end. A LF preceded by a CR ends the line; any other LF or CR is a character of it.
inline const char16_t* FindLineEnd(const char16_t* line, const char16_t* end) {
  for (const char16_t* at = line;; ++at) {
    at = FindLineFeed(at, end);
    if (at == end) return end;
    if (at != line && at[-1] == u'\r') return at - 1;
  }
}

// The same lines one at a time.
class SourceLineReader {
 public:
  explicit SourceLineReader(std::u16string_view text)
      : next_(text.data()), end_(text.data() + text.size()), done_(text.empty()) {}
  bool Next(std::u16string_view& line) {
    if (done_) return false;
    const char16_t* const lineEnd = FindLineEnd(next_, end_);
    line = {next_, static_cast<std::size_t>(lineEnd - next_)};
    if (lineEnd == end_)
      done_ = true;
    else
      next_ = lineEnd + 2;  // behind the CR LF
    return true;
  }

 private:
  const char16_t* next_;  // where the next line starts
  const char16_t* end_;
  bool done_;
};

}  // namespace brisel
