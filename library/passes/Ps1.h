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
  // A character literal whose character has no code in the single-byte code page.
  bool UnencodableCharacter = false;
};

LineTokens TokeniseLine(std::u16string_view line);

// Rewrites numbers as hexadecimal digit text; `unencodable` is set for a character literal that
// the code page cannot hold (the literal then stays as written).
std::u16string NormaliseOperand(std::u16string_view operand, bool& unencodable);
std::u16string HexOfNumber(std::int32_t value);

// The lines of a source text handed in as a string: cut at CR LF pairs only.
std::vector<std::u16string_view> SourceLines(std::u16string_view text);

}  // namespace brisel
