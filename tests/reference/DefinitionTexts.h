#pragma once
// The definition texts of the instruction table read at run time, step by step as the rules for
// adding an entry say: the table the compiler prepares when it is built must hold what these give.
#include <string>
#include <string_view>
#include <vector>

#include "library/encoder/Definitions.h"

namespace brisel {

struct InstructionEntry {
  std::u16string Mnemonic;
  std::vector<std::u16string> Forms;     // operand words joined by commas; empty for no operands
  std::vector<std::u16string> Patterns;  // parallel to Forms
};

// Split at the blank, the forms at "|", each form at ":" (a form without one is a bare pattern).
inline InstructionEntry ParseDefinition(std::u16string_view definition) {
  InstructionEntry entry;
  const std::size_t blank = definition.find(u' ');
  entry.Mnemonic = std::u16string(definition.substr(0, blank));
  std::u16string_view forms =
      blank == std::u16string_view::npos ? std::u16string_view{} : definition.substr(blank + 1);
  forms = forms.substr(0, forms.find(u' '));
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = forms.find(u'|', start);
    const std::u16string_view piece =
        forms.substr(start, bar == std::u16string_view::npos ? bar : bar - start);
    const std::size_t colon = piece.find(u':');
    entry.Forms.emplace_back(colon == std::u16string_view::npos ? std::u16string_view{}
                                                                : piece.substr(0, colon));
    entry.Patterns.emplace_back(colon == std::u16string_view::npos ? piece
                                                                   : piece.substr(colon + 1));
    if (bar == std::u16string_view::npos) break;
    start = bar + 1;
  }
  return entry;
}

// Every entry, in table order.
inline const std::vector<InstructionEntry>& ParsedEntries() {
  static const std::vector<InstructionEntry> entries = [] {
    std::vector<InstructionEntry> all;
    for (const std::u16string_view definition : kInstructionDefinitions)
      all.push_back(ParseDefinition(definition));
    return all;
  }();
  return entries;
}

}  // namespace brisel
