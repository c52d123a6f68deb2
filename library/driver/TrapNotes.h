#pragma once
// Hints for the slips that newcomers to this syntax make most: each says what to type instead.
// They are read off the text of a line that failed; the compile's result never depends on them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel {

struct TrapNote {
  int column = 0;    // from 1, in characters, at the piece the note is about
  std::string text;  // UTF-8
};

struct TrapContext {
  // Whether a word is a mnemonic of the instruction table.
  std::function<bool(std::u16string_view)> isMnemonic;
  // Whether a name is a label that the program defines (local names with their dot).
  std::function<bool(std::u16string_view)> isLabel;
};

std::vector<TrapNote> TrapNotes(std::u16string_view line, const TrapContext& context);

}  // namespace brisel
