#pragma once
// Pass 1, source to statements; its internals open to the tests: cutting a line into tokens and
// normalising operands.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel {

// The quote that opens and closes a string or a character literal.
inline constexpr char kQuote = '"';

struct LineTokens {
  std::string Label;
  std::string Mnemonic;
  std::vector<std::string> Operands;  // at least one, each normalised
  std::string OperandText;            // as written, the blanks outside quotes dropped
  // A character literal whose character has no code in the single-byte code page.
  bool UnencodableCharacter = false;
};

// Whether a line's tokens make a blank statement: no label, no mnemonic and one empty operand (an
// empty line, a comment). Such a statement is counted, not stored.
template <typename Operands>
bool IsBlankStatement(std::string_view label, std::string_view mnemonic, const Operands& operands) {
  return label.empty() && mnemonic.empty() && std::size(operands) == 1 &&
         std::string_view(*std::begin(operands)).empty();
}

// `escaped`: the line's characters are read as DecodeSourceBytes reads escaped bytes.
LineTokens TokeniseLine(std::string_view line, bool escaped);
// The same into `tokens`, whose strings are written over.
void TokeniseLine(std::string_view line, LineTokens& tokens, bool escaped);

// Rewrites numbers as hexadecimal digit text; `unencodable` is set for a character literal that
// the code page cannot hold (the literal then stays as written).
std::string NormaliseOperand(std::string_view operand, bool& unencodable, bool escaped);
void NormaliseOperand(std::string_view operand, bool& unencodable, std::string& out, bool escaped);

// The character of a character literal ("x": a quote, one character, a quote), if the operand is
// one.
std::optional<char16_t> LiteralCharacter(std::string_view operand, bool escaped);
// Writes `value` into `out` as NormaliseOperand writes numbers: hexadecimal digits, an even count.
void WriteHexOfNumber(std::int32_t value, std::string& out);

// The first LF in [p, end), or end.
inline const char* FindLineFeed(const char* p, const char* end) {
  const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return found ? static_cast<const char*>(found) : end;
}

// A line of source bytes ends at a LF, a CR right before it belonging to the line end: a file's
// lone CR is made a LF when it is read, and a text's lone CR or LF is escaped, so that the lines
// are the ones that the file or the text has.
std::vector<std::string_view> SourceLines(std::string_view text);

// Where the line that starts at `line` ends: at its line end in [line, end), or at end.
inline const char* FindLineEnd(const char* line, const char* end) {
  const char* const feed = FindLineFeed(line, end);
  return feed != end && feed != line && feed[-1] == '\r' ? feed - 1 : feed;
}

// Where the line after one that ends at `lineEnd` (a line end, not the end of the text) starts.
inline const char* NextLine(const char* lineEnd) {
  return lineEnd + (*lineEnd == '\r' ? 2 : 1);
}

// The same lines one at a time.
class SourceLineReader {
 public:
  explicit SourceLineReader(std::string_view text)
      : next_(text.data()), end_(text.data() + text.size()), done_(text.empty()) {}
  bool Next(std::string_view& line) {
    if (done_) return false;
    const char* const lineEnd = FindLineEnd(next_, end_);
    line = {next_, static_cast<std::size_t>(lineEnd - next_)};
    if (lineEnd == end_)
      done_ = true;
    else
      next_ = NextLine(lineEnd);
    return true;
  }

 private:
  const char* next_;  // where the next line starts
  const char* end_;
  bool done_;
};

}  // namespace brisel
