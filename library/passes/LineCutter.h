#pragma once
// The lines of a source text cut into tokens for pass 1's statements, one line at a time, as
// TokeniseLine cuts them.
//
// Most lines are simple: an optional label and its colon, a mnemonic, operands between commas,
// blanks around them, a comment; quotes only in operands, no further colon, no blank inside an
// operand. Their tokens are pieces of the line (a "$" number without its "$") and view the text
// itself; only a decimal number or a character literal, rewritten, is a string of the cutter's.
// Every other line is cut by TokeniseLine, and its tokens view the cutter's own strings. Tokens
// that are the cutter's strings are valid until the next line.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/passes/BuildStatements.h"

namespace brisel {

// One line's tokens, as views. The operand list is the cutter's, written over by the next line.
struct LineView {
  std::string_view Label;
  std::string_view Mnemonic;
  std::span<const std::string_view> Operands;
  bool UnencodableCharacter = false;
  // For a simple line, its bytes from the mnemonic to the end of the last operand or comma, as
  // written: two such lines of one text with equal bodies have equal tokens after the label.
  // Empty for any other line.
  std::string_view Body;
};

// The tokens of a line that TokeniseLine cut, as views of its strings; `operands` holds the
// operand views.
inline LineView ViewOf(const LineTokens& tokens, std::vector<std::string_view>& operands) {
  operands.assign(tokens.Operands.begin(), tokens.Operands.end());
  return {tokens.Label, tokens.Mnemonic, operands, tokens.UnencodableCharacter, {}};
}

class LineCutter {
 public:
  // Cuts the lines of `text` (separated by CR LF), which must stay as it is while the cutter
  // lives.
  LineCutter(std::string_view text, bool escaped)
      : line_(text.data()),
        end_(text.data() + text.size()),
        done_(text.empty()),
        escaped_(escaped) {}
  // Goes on with the lines of `text`, which follows the line end that the text before ended
  // with (see AtEnd): its first line is the line after that line end, empty if it is.
  void GoOn(std::string_view text) {
    line_ = text.data();
    end_ = text.data() + text.size();
    done_ = false;
  }

  // The next line's tokens; false when no line is left (a text without characters has none).
  bool Next(LineView& line);
  // Passes over the next line when it is blank: blanks only, or blanks and a comment, which
  // make a blank statement and need no tokens. False, leaving the line for Next (past its
  // leading blanks, which no token holds), for any other line and when no line is left.
  bool SkipBlankLine();
  // Whether the text has been read up to its end, the line that its last line end begins aside
  // (Next would give that line, empty).
  bool AtEnd() const { return line_ == end_ && !done_; }

 private:
  // Goes on to the line after the one that ends at `lineEnd`.
  void PassLine(const char* lineEnd) {
    if (lineEnd == end_)
      done_ = true;
    else
      line_ = NextLine(lineEnd);
  }

  const char* line_;  // where the next line starts
  const char* end_;
  bool done_;
  bool escaped_;  // the text's characters are read as escaped bytes
  std::vector<std::string_view> operands_;
  LineTokens tokens_;  // of a line that is not simple
  // The operands of a simple line that NormaliseOperand rewrites, by their place in the line.
  std::vector<std::string> normalised_;
};

}  // namespace brisel
