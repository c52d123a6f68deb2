#pragma once
// The definition texts of the instruction table read at run time, step by step as the rules for
// adding an entry say: the table the compiler prepares when it is built must hold what these give.
#include <string>
#include <string_view>
#include <vector>

#include "library/encoder/Definitions.h"

namespace brisel {

struct InstructionEntry {
  std::string Mnemonic;
  std::vector<std::string> Forms;     // operand words joined by commas; empty for no operands
  std::vector<std::string> Patterns;  // parallel to Forms
};

// Split at the blank, the forms at "|", each form at ":" (a form without one is a bare pattern).
inline InstructionEntry ParseDefinition(std::string_view definition) {
  InstructionEntry entry;
  const std::size_t blank = definition.find(' ');
  entry.Mnemonic = std::string(definition.substr(0, blank));
  std::string_view forms =
      blank == std::string_view::npos ? std::string_view{} : definition.substr(blank + 1);
  forms = forms.substr(0, forms.find(' '));
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = forms.find('|', start);
    const std::string_view piece =
        forms.substr(start, bar == std::string_view::npos ? bar : bar - start);
    const std::size_t colon = piece.find(':');
    entry.Forms.emplace_back(colon == std::string_view::npos ? std::string_view{}
                                                             : piece.substr(0, colon));
    entry.Patterns.emplace_back(colon == std::string_view::npos ? piece : piece.substr(colon + 1));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return entry;
}

// Every entry, in table order.
inline const std::vector<InstructionEntry>& ParsedEntries() {
  static const std::vector<InstructionEntry> entries = [] {
    std::vector<InstructionEntry> all;
    for (const std::string_view definition : kInstructionDefinitions)
      all.push_back(ParseDefinition(definition));
    return all;
  }();
  return entries;
}

}  // namespace brisel
