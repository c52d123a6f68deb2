#include "library/passes/LineCutter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace brisel {
namespace {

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
  kReturn,  // a CR, which ends the line when a LF follows, or a LF
  kEnd,     // the end of the line
};

constexpr auto kKinds = [] {
  std::array<Kind, 256> kinds{};
  kinds[','] = Kind::kComma;
  kinds[' '] = Kind::kBlank;
  kinds[':'] = Kind::kColon;
  kinds[';'] = Kind::kSemicolon;
  kinds['"'] = Kind::kQuote;
  kinds['\r'] = Kind::kReturn;
  kinds['\n'] = Kind::kReturn;
  return kinds;
}();

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

Kind KindOf(char c) {
  return kKinds[static_cast<std::uint8_t>(c)];
}

// Past the blanks that start at `p`. Most places have no blank; a run of them is passed eight
// characters at a time.
const char* SkipBlanks(const char* p, const char* end) {
  if (p == end || *p != ' ') return p;
  ++p;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (const std::uint64_t x = word ^ kBlanks; x != 0) {  // zero where the blanks are
      // The first character is the lowest in the word on a little-endian machine.
      if constexpr (std::endian::native == std::endian::little) return p + std::countr_zero(x) / 8;
      break;
    }
  }
  while (p != end && *p == ' ') ++p;
  return p;
}

// Reads a simple line straight from the text: blanks, an optional label and its colon, blanks, a
// mnemonic, blanks, operands each with blanks around it and commas between them, and perhaps a
// comment. Each token is then a piece of the line, as TokeniseLine would cut it, blanks dropped:
// a label before the first colon, the mnemonic up to the next blank, the operand text after it
// cut at commas. An operand may hold quoted runs, closed on its line (the blanks, commas, colons
// and semicolons inside stay). A line with any other quote (in the label or the mnemonic, or one
// not closed), a colon after the mnemonic (a label from everything before it, or a second colon
// that appends to the mnemonic), blanks inside an operand (joined), or a CR that ends no line,
// is left to TokeniseLine.
class SimpleLineScanner {
 public:
  SimpleLineScanner(const char* line, const char* end) : p_(line), end_(end) {}

  // The tokens of a simple line; its operands are appended to a list.
  struct Tokens {
    std::string_view label, mnemonic;
    const char* bodyEnd = nullptr;  // past the mnemonic, the last operand or the last comma
    // Whether an operand starts with "$", a digit or a quote, so that NormaliseOperand may change
    // it.
    bool normalise = false;
  };

  // Sets `tokens` and appends the operands to `operands` as written. Returns where the line
  // ends, at its CR LF or the end of the text; null when the line is not simple (what was set
  // and appended is then of no use).
  const char* Scan(Tokens& tokens, std::vector<std::string_view>& operands) {
    SkipBlanks();
    const std::string_view first = Run(Kind::kComma);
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
    tokens.bodyEnd = tokens.mnemonic.data() + tokens.mnemonic.size();
    // A quote right after the mnemonic would be the mnemonic's, and so would one where no
    // mnemonic is (blanks are never left before a token).
    bool quotes = tokens.mnemonic.end() != p_;
    // At least one operand, perhaps empty.
    Kind next;
    for (;; quotes = true) {
      const std::string_view operand = Operand(quotes);
      if (!operand.empty() &&
          (operand.front() == '$' || operand.front() == kQuote || IsDigit(operand.front())))
        tokens.normalise = true;
      operands.push_back(operand);
      if (!operand.empty()) tokens.bodyEnd = operand.data() + operand.size();
      SkipBlanks();
      next = Here();
      if (next != Kind::kComma) break;
      tokens.bodyEnd = ++p_;
      SkipBlanks();
    }
    if (next == Kind::kEnd) return p_;
    if (next == Kind::kSemicolon) return FindLineEnd(p_, end_);
    return nullptr;  // a colon, a quote, a lone CR, or a blank inside an operand
  }

 private:
  // Plain characters and, where `quotes` allows them, quoted runs closed before the line ends.
  // Stops at a quote that may not start here or is not closed.
  std::string_view Operand(bool quotes) {
    const char* const start = p_;
    for (;;) {
      (void)Run(Kind::kPlain);
      if (!quotes || p_ == end_ || *p_ != kQuote) break;
      const char* close = p_ + 1;
      while (close != end_ && *close != kQuote && *close != '\n') ++close;
      if (close == end_ || *close != kQuote) break;
      p_ = close + 1;
    }
    return {start, static_cast<std::size_t>(p_ - start)};
  }

  void SkipBlanks() { p_ = brisel::SkipBlanks(p_, end_); }

  // The characters from here on whose kinds come no later than `last`. Tokens are a few
  // characters long: they are looked at four at a time while four are left, the end tested once.
  std::string_view Run(Kind last) {
    const char* const start = p_;
    const auto taken = [&] {
      return std::string_view(start, static_cast<std::size_t>(p_ - start));
    };
    for (; end_ - p_ >= 4; p_ += 4) {
      for (int k = 0; k < 4; ++k) {
        if (KindOf(p_[k]) > last) {
          p_ += k;
          return taken();
        }
      }
    }
    while (p_ != end_ && KindOf(*p_) <= last) ++p_;
    return taken();
  }

  // The kind of the character here; kEnd at a CR LF or the end of the text.
  Kind Here() const {
    if (p_ == end_) return Kind::kEnd;
    const Kind kind = KindOf(*p_);
    if (kind == Kind::kReturn && (*p_ == '\n' || (p_ + 1 != end_ && p_[1] == '\n')))
      return Kind::kEnd;
    return kind;
  }

  const char* p_;
  const char* const end_;
};

}  // namespace

bool LineCutter::SkipBlankLine() {
  if (done_) return false;
  const char* const p = SkipBlanks(line_, end_);
  const char* lineEnd = p;
  if (p != end_ && *p != '\n') {
    if (*p == ';')
      lineEnd = FindLineEnd(p, end_);
    else if (*p != '\r' || p + 1 == end_ || p[1] != '\n') {
      // A token, or a CR that ends no line. Both ways of cutting drop the blanks before it, so
      // the line is cut from here.
      line_ = p;
      return false;
    }
  }
  PassLine(lineEnd);
  return true;
}

bool LineCutter::Next(LineView& line) {
  if (done_) return false;
  operands_.clear();
  SimpleLineScanner::Tokens out;
  const char* lineEnd = SimpleLineScanner(line_, end_).Scan(out, operands_);
  if (lineEnd) {
    bool unencodable = false;
    // What NormaliseOperand does: "$" dropped before a number; a decimal number or a character
    // literal rewritten (a string of its own); other quoted operands as written. The strings
    // are made room for first, so that none moves once an operand views it.
    if (out.normalise && normalised_.size() < operands_.size())
      normalised_.resize(operands_.size());
    for (std::size_t k = 0; out.normalise && k < operands_.size(); ++k) {
      std::string_view& op = operands_[k];
      if (op.empty()) continue;
      if (op.front() == '$') {
        op.remove_prefix(1);
      } else if (IsDigit(op.front()) || op.front() == kQuote) {
        std::string& rewritten = normalised_[k];
        NormaliseOperand(op, unencodable, rewritten, escaped_);
        if (rewritten != op) op = rewritten;
      }
    }
    const std::string_view body(out.mnemonic.data(),
                                static_cast<std::size_t>(out.bodyEnd - out.mnemonic.data()));
    line = {out.label, out.mnemonic, operands_, unencodable, body};
  } else {
    lineEnd = FindLineEnd(line_, end_);
    TokeniseLine({line_, static_cast<std::size_t>(lineEnd - line_)}, tokens_, escaped_);
    line = ViewOf(tokens_, operands_);
  }
  PassLine(lineEnd);
  return true;
}

}  // namespace brisel
