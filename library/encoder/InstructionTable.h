#pragma once
// The module-wide instruction table, parsed from the definition texts, and the index by mnemonic
// through which the encoder finds an entry.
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
  std::int16_t Count() const { return static_cast<std::int16_t>(entries_.size()); }
  const std::vector<InstructionEntry>& Entries() const { return entries_; }
  // The entry with this mnemonic (exact, case-sensitive), or -1.
  int Find(std::u16string_view mnemonic) const;
  const std::vector<PreparedForm>& Prepared(int entry) const { return prepared_[entry]; }

  void Clear();
  void Reserve(std::size_t entries);
  void Add(InstructionEntry entry);

 private:
  std::vector<InstructionEntry> entries_;
  std::vector<std::vector<PreparedForm>> prepared_;
  TextStore mnemonics_;  // the keys of index_
  TextMap<int> index_;
};

// The one table of the loaded library.
InstructionTable& Table();

// The 147 definition texts in table order.
std::span<const char* const> InstructionDefinitions();

// Fills the table from the definition texts. A second call finds the table complete and leaves it
// as it is, so lookups are the same however many objects were created.
void BuildInstructionTable();

// Parses one definition text and appends its entry.
void AddInstructionEntry(std::u16string_view definition);

}  // namespace brisel
