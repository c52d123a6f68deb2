#pragma once
// Pass 1 internals, open to the tests: cutting a line into tokens and normalising operands.
#include <string>
#include <string_view>
#include <vector>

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

// The lines of a source text handed in as a string: cut at CR LF pairs only.
std::vector<std::u16string_view> SourceLines(std::u16string_view text);

// The same lines one at a time.
class SourceLineReader {
 public:
  explicit SourceLineReader(std::u16string_view text) : text_(text), done_(text.empty()) {}
  bool Next(std::u16string_view& line) {
    if (done_) return false;
    const std::size_t end = text_.find(u"\r\n", start_);
    if (end == std::u16string_view::npos) {
      line = text_.substr(start_);
      done_ = true;
    } else {
      line = text_.substr(start_, end - start_);
      start_ = end + 2;
    }
    return true;
  }

 private:
  std::u16string_view text_;
  std::size_t start_ = 0;
  bool done_;
};

}  // namespace brisel
