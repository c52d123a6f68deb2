#pragma once
// The module-wide instruction table, made of the definition texts, and the index by mnemonic
// through which the encoder finds an entry. An entry's forms are made ready the first time a
// statement asks for them: a program uses few of the mnemonics, and a small program compiles in
// less time than it takes to prepare them all.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/TextMap.h"
#include "library/driver/TextStore.h"
#include "library/encoder/OperandFields.h"
#include "library/encoder/PatternRuns.h"

namespace brisel {

struct InstructionEntry {
  std::u16string Mnemonic;
  std::vector<std::u16string> Forms;     // operand words joined by commas; empty for no operands
  std::vector<std::u16string> Patterns;  // parallel to Forms
};

// One word of a form, ready for matching: its text and, when the word is a class name, that class.
struct FormWord {
  std::u16string Text;
  OperandClass Class = OperandClass::None;
};

// A form prepared for the encoder: its words (one empty word for the empty form) and its pattern as
// runs.
struct PreparedForm {
  std::vector<FormWord> Words;
  std::vector<PatternRun> Runs;
};

class InstructionTable {
 public:
  std::int16_t Count() const { return static_cast<std::int16_t>(definitions_.size()); }
  // Every entry parsed, in table order.
  const std::vector<InstructionEntry>& Entries();
  // The entry with this mnemonic (exact, case-sensitive), or -1.
  int Find(std::u16string_view mnemonic) const;
  // The entry's forms, ready for the encoder; they stay where they are until the next Clear.
  const std::vector<PreparedForm>& Prepared(int entry);

  void Clear();
  void Reserve(std::size_t entries);
  // Appends the entry of a definition text (which the table keeps a copy of).
  void Add(std::u16string_view definition);

 private:
  std::vector<std::u16string_view> definitions_;  // views of texts_
  TextStore texts_;
  std::vector<std::vector<PreparedForm>> prepared_;
  std::vector<bool> ready_;                // whether prepared_ holds the entry's forms
  std::vector<InstructionEntry> entries_;  // made when asked for
  TextMap<int> index_;                     // its keys are the mnemonics in texts_
};

// The one table of the loaded library.
InstructionTable& Table();

// The 147 definition texts in table order.
std::span<const char* const> InstructionDefinitions();

// Fills the table from the definition texts. A second call finds the table complete and leaves it
// as it is, so lookups are the same however many objects were created.
void BuildInstructionTable();

// Appends the entry of one definition text.
void AddInstructionEntry(std::u16string_view definition);

// The mnemonic, forms and patterns of a definition text.
InstructionEntry ParseDefinition(std::u16string_view definition);

}  // namespace brisel
