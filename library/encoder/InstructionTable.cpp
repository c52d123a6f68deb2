#include "library/encoder/InstructionTable.h"

namespace brisel {
namespace {

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::u16string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

PreparedForm Prepare(const std::u16string& form, const std::u16string& pattern) {
  PreparedForm prepared;
  for (std::u16string_view word : Split(form, u',')) {
    prepared.Words.push_back({std::u16string(word), ClassFromName(word)});
  }
  for (char16_t c : pattern) prepared.Pattern.Push(static_cast<char>(c));
  return prepared;
}

}  // namespace

InstructionTable& Table() {
  static InstructionTable table;
  return table;
}

int InstructionTable::Find(std::u16string_view mnemonic) const {
  const auto it = index_.find(mnemonic);
  return it == index_.end() ? -1 : it->second;
}

void InstructionTable::Clear() {
  index_.clear();
  prepared_.clear();
  entries_.clear();
}

void InstructionTable::Add(InstructionEntry entry) {
  std::vector<PreparedForm> forms;
  for (std::size_t i = 0; i < entry.Forms.size(); ++i) {
    forms.push_back(Prepare(entry.Forms[i], entry.Patterns[i]));
  }
  // Mnemonics are unique; should one repeat, the first entry keeps it, as a scan from index 0
  // would.
  index_.try_emplace(entry.Mnemonic, static_cast<int>(entries_.size()));
  entries_.push_back(std::move(entry));
  prepared_.push_back(std::move(forms));
}

void AddInstructionEntry(std::u16string_view definition) {
  const auto pieces = Split(definition, u' ');
  InstructionEntry entry;
  entry.Mnemonic = std::u16string(pieces[0]);
  const std::u16string_view forms = pieces.size() > 1 ? pieces[1] : std::u16string_view{};
  for (std::u16string_view piece : Split(forms, u'|')) {
    const std::size_t colon = piece.find(u':');
    if (colon == std::u16string_view::npos) {
      entry.Forms.emplace_back();
      entry.Patterns.emplace_back(piece);
    } else {
      entry.Forms.emplace_back(piece.substr(0, colon));
      entry.Patterns.emplace_back(piece.substr(colon + 1));
    }
  }
  Table().Add(std::move(entry));
}

void BuildInstructionTable() {
  const auto definitions = InstructionDefinitions();
  if (Table().Count() == static_cast<std::int16_t>(definitions.size())) return;
  Table().Clear();
  for (const char* text : definitions) {
    const std::string_view ascii(text);
    AddInstructionEntry(std::u16string(ascii.begin(), ascii.end()));
  }
}

}  // namespace brisel
