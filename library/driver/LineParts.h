#pragma once
// A source line cut as pass 1 cuts it, each piece with its place in the line, so that a message
// can point at the piece it is about.
#include <string>
#include <string_view>
#include <vector>

namespace brisel {

// A piece of a line and where it starts (from 1, in characters).
struct Spot {
  std::u16string_view text;
  int column = 1;
};

// The label before the first colon outside quotes, the mnemonic up to a blank, the operands
// between commas; a semicolon outside quotes ends the code. Only blanks separate.
class LineParts {
 public:
  explicit LineParts(std::u16string_view line);

  Spot Code() const { return code_; }
  // Each of these is the code as a whole when the line has no such piece.
  Spot Label() const { return label_.text.empty() ? code_ : label_; }
  Spot Mnemonic() const { return mnemonic_.text.empty() ? code_ : mnemonic_; }
  bool HasMnemonic() const { return !mnemonic_.text.empty(); }
  Spot Operands() const { return operandText_; }
  const std::vector<Spot>& OperandList() const { return operands_; }

  // The operand that pass 1 made `held` of (blanks dropped, numbers rewritten), else the
  // operand text.
  Spot Operand(std::u16string_view held) const;
  // Where `text` stands after the mnemonic, else the operand text.
  Spot Find(std::u16string_view text) const;

 private:
  Spot Trim(std::size_t begin, std::size_t end) const;

  std::u16string_view line_;
  Spot code_, label_, mnemonic_, operandText_;
  std::vector<Spot> operands_;
};

}  // namespace brisel
