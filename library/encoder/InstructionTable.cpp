#include "library/encoder/InstructionTable.h"

#include <array>

namespace brisel {
namespace {

// Hands each piece of `text` between separators to `take`.
template <typename Take>
void ForEachPiece(std::u16string_view text, char16_t separator, Take&& take) {
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::u16string_view::npos) {
      take(text.substr(start));
      return;
    }
    take(text.substr(start, at - start));
    start = at + 1;
  }
}

PreparedForm Prepare(const std::u16string& form, const std::u16string& pattern) {
  PreparedForm prepared;
  prepared.Words.reserve(static_cast<std::size_t>(std::count(form.begin(), form.end(), u',')) + 1);
  ForEachPiece(form, u',', [&](std::u16string_view word) {
    prepared.Words.push_back({std::u16string(word), ClassFromName(word)});
  });
  BitString bits;  // at most as many characters as a bit string holds
  for (char16_t c : pattern) bits.Push(static_cast<char>(c));
  prepared.Runs = CutPattern(bits.View());
  return prepared;
}

}  // namespace

std::vector<PatternRun> CutPattern(std::string_view pattern) {
  constexpr std::uint8_t kMostFixedBits = 64;
  std::vector<PatternRun> runs;
  runs.reserve(8);  // enough for most patterns
  for (const char c : pattern) {
    const auto letter = static_cast<unsigned char>(c - 'a') < 3 ? static_cast<std::uint8_t>(c - 'a')
                                                                : PatternRun::kFixed;
    if (runs.empty() || runs.back().letter != letter ||
        (letter == PatternRun::kFixed && runs.back().length == kMostFixedBits)) {
      runs.push_back({.letter = letter});
    }
    PatternRun& run = runs.back();
    ++run.length;
    if (letter == PatternRun::kFixed) run.bits = run.bits << 1 | (c == '1' ? 1 : 0);
  }
  std::array<bool, 3> seen{};
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->letter == PatternRun::kFixed || seen[run->letter]) continue;
    seen[run->letter] = true;
    run->lastOfLetter = true;
  }
  return runs;
}

InstructionTable& Table() {
  static InstructionTable table;
  return table;
}

int InstructionTable::Find(std::u16string_view mnemonic) const {
  const int* found = index_.Find(mnemonic);
  return found ? *found : -1;
}

void InstructionTable::Clear() {
  index_.Clear();
  mnemonics_.Clear();
  prepared_.clear();
  entries_.clear();
}

void InstructionTable::Reserve(std::size_t entries) {
  entries_.reserve(entries);
  prepared_.reserve(entries);
}

void InstructionTable::Add(InstructionEntry entry) {
  std::vector<PreparedForm> forms;
  forms.reserve(entry.Forms.size());
  for (std::size_t i = 0; i < entry.Forms.size(); ++i) {
    forms.push_back(Prepare(entry.Forms[i], entry.Patterns[i]));
  }
  // Mnemonics are unique; should one repeat, the first entry keeps it, as a scan from index 0
  // would.
  index_.Insert(mnemonics_.Keep(entry.Mnemonic), static_cast<int>(entries_.size()));
  entries_.push_back(std::move(entry));
  prepared_.push_back(std::move(forms));
}

void AddInstructionEntry(std::u16string_view definition) {
  // The mnemonic, a blank, the forms; anything after a further blank is not read.
  const std::size_t blank = definition.find(u' ');
  InstructionEntry entry;
  entry.Mnemonic = std::u16string(definition.substr(0, blank));
  std::u16string_view forms;
  if (blank != std::u16string_view::npos) {
    forms = definition.substr(blank + 1);
    forms = forms.substr(0, forms.find(u' '));
  }
  ForEachPiece(forms, u'|', [&](std::u16string_view piece) {
    const std::size_t colon = piece.find(u':');
    if (colon == std::u16string_view::npos) {
      entry.Forms.emplace_back();
      entry.Patterns.emplace_back(piece);
    } else {
      entry.Forms.emplace_back(piece.substr(0, colon));
      entry.Patterns.emplace_back(piece.substr(colon + 1));
    }
  });
  Table().Add(std::move(entry));
}

void BuildInstructionTable() {
  const auto definitions = InstructionDefinitions();
  if (Table().Count() == static_cast<std::int16_t>(definitions.size())) return;
  Table().Clear();
  Table().Reserve(definitions.size());
  for (const char* text : definitions) {
    const std::string_view ascii(text);
    AddInstructionEntry(std::u16string(ascii.begin(), ascii.end()));
  }
}

}  // namespace brisel
