#include "library/passes/TokenisedLines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/threads/Parallel.h"

namespace brisel {
namespace {

// Below this many characters a part is not worth a thread of its own.
constexpr std::size_t kCharactersPerThread = 64 * 1024;

// Where the line that contains position `at` ends: just behind its CR LF, or the end of the text.
std::size_t EndOfLine(std::u16string_view text, std::size_t at) {
  const std::size_t pair = text.find(u"\r\n", at);
  return pair == std::u16string_view::npos ? text.size() : pair + 2;
}

// The first CR LF pair in [from, end) (where its CR is), or end.
const char16_t* LineEnd(const char16_t* from, const char16_t* end) {
  for (const char16_t* at = from;; ++at) {
    at = FindLineFeed(at, end);
    if (at == end) return end;
    if (at != from && at[-1] == u'\r') return at - 1;
  }
}

// The characters that TokeniseLine treats apart from the others, in the order that lets a run
// test them at once: a label or mnemonic runs over plain characters and commas, an operand over
// plain characters only. Every character not named here is plain, whatever its code.
enum class Kind : std::uint8_t {
  kPlain,
  kComma,
  kBlank,
  kColon,
  kSemicolon,
  kQuote,
  kReturn,  // a CR, which ends the line when a LF follows
  kEnd,     // the end of the line
};

constexpr auto kKinds = [] {
  std::array<Kind, 128> kinds{};
  kinds[u','] = Kind::kComma;
  kinds[u' '] = Kind::kBlank;
  kinds[u':'] = Kind::kColon;
  kinds[u';'] = Kind::kSemicolon;
  kinds[u'"'] = Kind::kQuote;
  kinds[u'\r'] = Kind::kReturn;
  return kinds;
}();

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

Kind KindOf(char16_t c) {
  return c < kKinds.size() ? kKinds[c] : Kind::kPlain;
}

// Reads a simple line straight from the text: blanks, an optional label and its colon, blanks, a
// mnemonic, blanks, operands each with blanks around it and commas between them, and perhaps a
// comment. Each token is then a piece of the line, as TokeniseLine would cut it, blanks dropped:
// a label before the first colon, the mnemonic up to the next blank, the operand text after it
// cut at commas. A line with a quote (the blanks and semicolons inside stay), a colon after the
// mnemonic (a label from everything before it, or a second colon that appends to the mnemonic),
// blanks inside an operand (joined), or a CR that ends no line, is left to TokeniseLine.
class SimpleLineScanner {
 public:
  SimpleLineScanner(const char16_t* line, const char16_t* end) : p_(line), end_(end) {}

  // The tokens of a simple line; its operands are appended to a list.
  struct Tokens {
    std::u16string_view label, mnemonic;
    // Whether an operand starts with "$" or a digit, so that NormaliseOperand may change it.
    bool normalise = false;
  };

  // Sets `tokens` and appends the operands to `operands` as written. Returns where the line
  // ends, at its CR LF or the end of the text; null when the line is not simple (what was set
  // and appended is then of no use).
  const char16_t* Scan(Tokens& tokens, std::vector<std::u16string_view>& operands) {
    SkipBlanks();
    const std::u16string_view first = Run(Kind::kComma);
    SkipBlanks();
    if (Here() == Kind::kColon) {
      tokens.label = first;
      ++p_;
      SkipBlanks();
      tokens.mnemonic = Run(Kind::kComma);
      SkipBlanks();
    } else {
      tokens.mnemonic = first;
    }
    // At least one operand, perhaps empty.
    Kind next;
    for (;;) {
      const std::u16string_view operand = Run(Kind::kPlain);
      if (!operand.empty() && (operand.front() == u'$' || IsDigit(operand.front())))
        tokens.normalise = true;
      operands.push_back(operand);
      SkipBlanks();
      next = Here();
      if (next != Kind::kComma) break;
      ++p_;
      SkipBlanks();
    }
    if (next == Kind::kEnd) return p_;
    if (next == Kind::kSemicolon) return LineEnd(p_, end_);
    return nullptr;  // a colon, a quote, a lone CR, or a blank inside an operand
  }

 private:
  // Most places have no blank; a run of them is passed four characters at a time.
  void SkipBlanks() {
    if (p_ == end_ || *p_ != u' ') return;
    ++p_;
    constexpr std::uint64_t kBlanks = 0x0020002000200020ull;
    for (; end_ - p_ >= 4; p_ += 4) {
      std::uint64_t word;
      std::memcpy(&word, p_, sizeof word);
      if (const std::uint64_t x = word ^ kBlanks; x != 0) {  // zero where the blanks are
        // The first character is the lowest in the word on a little-endian machine.
        if constexpr (std::endian::native == std::endian::little) {
          p_ += std::countr_zero(x) / 16;
          return;
        }
        break;
      }
    }
    while (p_ != end_ && *p_ == u' ') ++p_;
  }

  // The characters from here on whose kinds come no later than `last`.
  std::u16string_view Run(Kind last) {
    const char16_t* const start = p_;
    while (p_ != end_ && KindOf(*p_) <= last) ++p_;
    return {start, static_cast<std::size_t>(p_ - start)};
  }

  // The kind of the character here; kEnd at a CR LF or the end of the text.
  Kind Here() const {
    if (p_ == end_) return Kind::kEnd;
    const Kind kind = KindOf(*p_);
    if (kind == Kind::kReturn && p_ + 1 != end_ && p_[1] == u'\n') return Kind::kEnd;
    return kind;
  }

  const char16_t* p_;
  const char16_t* const end_;
};

}  // namespace

TokenisedLines::TokenisedLines(std::u16string_view text, unsigned threads) {
  if (text.empty()) return;  // a text without characters has no lines
  if (threads == 0) threads = platform::ThreadsFor(text.size(), kCharactersPerThread);
  // Parts of about the same length, each ending just behind a CR LF; the last takes the rest,
  // the final line (perhaps empty) included.
  std::size_t start = 0;
  for (unsigned k = 1; k < threads && start < text.size(); ++k) {
    const std::size_t end = EndOfLine(text, std::max(start, text.size() / threads * k));
    if (end >= text.size()) break;
    parts_.emplace_back().text = text.substr(start, end - 2 - start);
    start = end;
  }
  parts_.emplace_back().text = text.substr(start);

  platform::ForEachPart(parts_.size(), [&](std::size_t k) { Cut(parts_[k]); });
}

void TokenisedLines::Cut(Part& part) {
  // The lists are filled here and handed to the part at the end: the compiler keeps local ones in
  // registers instead of reading them again after every store through a pointer. Room for a line
  // every 24 characters and an operand every 16, as programs mostly have; longer lines leave some
  // unused, shorter ones make the lists grow.
  std::vector<Part::Line> lines;
  std::vector<std::u16string_view> operands;
  lines.reserve(part.text.size() / 24 + 1);
  operands.reserve(part.text.size() / 16 + 1);
  LineTokens tokens;       // of the lines that are not simple
  std::u16string decimal;  // a decimal operand rewritten
  const char16_t* line = part.text.data();
  const char16_t* const end = line + part.text.size();
  // Only a part between two others can be empty: it is one empty line, which the scanner gives.
  for (;;) {
    const std::size_t first = operands.size();
    SimpleLineScanner::Tokens out;  // the line's, whoever cuts it
    const char16_t* lineEnd = SimpleLineScanner(line, end).Scan(out, operands);
    bool unencodable = false;
    if (lineEnd) {
      // What NormaliseOperand does to an operand without quotes: "$" dropped before a number,
      // a decimal number rewritten (a text of its own, kept in the store).
      for (std::size_t k = first; out.normalise && k < operands.size(); ++k) {
        std::u16string_view& op = operands[k];
        if (op.empty()) continue;
        if (op.front() == u'$') {
          op.remove_prefix(1);
        } else if (IsDigit(op.front())) {
          NormaliseOperand(op, unencodable, decimal);  // no character literal: stays false
          op = part.texts.Keep(decimal);
        }
      }
    } else {
      operands.resize(first);
      lineEnd = LineEnd(line, end);
      TokeniseLine({line, static_cast<std::size_t>(lineEnd - line)}, tokens);
      out.label = part.texts.Keep(tokens.Label);
      out.mnemonic = part.texts.Keep(tokens.Mnemonic);
      unencodable = tokens.UnencodableCharacter;
      for (const std::u16string& op : tokens.Operands) operands.push_back(part.texts.Keep(op));
    }
    lines.push_back({out.label, out.mnemonic, static_cast<std::uint32_t>(operands.size() - first),
                     unencodable});
    if (lineEnd == end) break;
    line = lineEnd + 2;  // behind the CR LF
  }
  part.lines = std::move(lines);
  part.operands = std::move(operands);
  part.firstOperand = part.operands.data();
}

}  // namespace brisel
