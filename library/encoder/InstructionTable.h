#pragma once
// The module-wide instruction table: the definition texts, prepared for the encoder when the
// program is compiled (forms cut into words and pattern runs), and the index by mnemonic through
// which the encoder finds an entry.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/common/TextMap.h"
#include "library/encoder/OperandFields.h"
#include "library/encoder/PatternRuns.h"

namespace brisel {

// One word of a form, ready for matching: its text and, when the word is a class name, that class.
struct FormWord {
  std::string_view Text;
  OperandClass Class = OperandClass::None;
};

// A form prepared for the encoder: its words (one empty word for the empty form) and its pattern as
// runs.
struct PreparedForm {
  std::span<const FormWord> Words;
  std::span<const PatternRun> Runs;
};

class InstructionTable {
 public:
  std::int16_t Count() const { return static_cast<std::int16_t>(count_); }
  // The entry with this mnemonic (exact, case-sensitive), or -1.
  int Find(std::string_view mnemonic) const;
  // The entry's forms, ready for the encoder; they never move.
  std::span<const PreparedForm> Prepared(int entry) const;

  // Indexes the mnemonics of the definition texts, afresh.
  void Build();

 private:
  std::size_t count_ = 0;
  TextMap<int> index_;
};

// The one table of the loaded library.
InstructionTable& Table();

// Makes the table ready. A second call finds the table complete and leaves it as it is, so
// lookups are the same however many objects were created.
void BuildInstructionTable();

}  // namespace brisel
