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

// Hands each form of a definition text to `take` as its operand words and its pattern: the
// mnemonic, a blank, the forms separated by "|"; anything after a further blank is not read.
template <typename Take>
void ForEachForm(std::u16string_view definition, Take&& take) {
  const std::size_t blank = definition.find(u' ');
  std::u16string_view forms;
  if (blank != std::u16string_view::npos) {
    forms = definition.substr(blank + 1);
    forms = forms.substr(0, forms.find(u' '));
  }
  ForEachPiece(forms, u'|', [&](std::u16string_view piece) {
    const std::size_t colon = piece.find(u':');
    if (colon == std::u16string_view::npos) {
      take(std::u16string_view{}, piece);
    } else {
      take(piece.substr(0, colon), piece.substr(colon + 1));
    }
  });
}

PreparedForm Prepare(std::u16string_view form, std::u16string_view pattern) {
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

const std::vector<InstructionEntry>& InstructionTable::Entries() {
  for (std::size_t i = entries_.size(); i < definitions_.size(); ++i) {
    entries_.push_back(ParseDefinition(definitions_[i]));
  }
  return entries_;
}

const std::vector<PreparedForm>& InstructionTable::Prepared(int entry) {
  const auto i = static_cast<std::size_t>(entry);
  if (!ready_[i]) {
    std::vector<PreparedForm>& forms = prepared_[i];
    ForEachForm(definitions_[i], [&](std::u16string_view form, std::u16string_view pattern) {
      forms.push_back(Prepare(form, pattern));
    });
    ready_[i] = true;
  }
  return prepared_[i];
}

void InstructionTable::Clear() {
  index_.Clear();
  texts_.Clear();
  definitions_.clear();
  prepared_.clear();
  ready_.clear();
  entries_.clear();
}

void InstructionTable::Reserve(std::size_t entries) {
  definitions_.reserve(entries);
  prepared_.reserve(entries);
  ready_.reserve(entries);
}

void InstructionTable::Add(std::u16string_view definition) {
  const std::u16string_view kept = texts_.Keep(definition);
  // Mnemonics are unique; should one repeat, the first entry keeps it, as a scan from index 0
  // would.
  index_.Insert(kept.substr(0, kept.find(u' ')), static_cast<int>(definitions_.size()));
  definitions_.push_back(kept);
  prepared_.emplace_back();
  ready_.push_back(false);
}

InstructionEntry ParseDefinition(std::u16string_view definition) {
  InstructionEntry entry;
  entry.Mnemonic = std::u16string(definition.substr(0, definition.find(u' ')));
  ForEachForm(definition, [&](std::u16string_view form, std::u16string_view pattern) {
    entry.Forms.emplace_back(form);
    entry.Patterns.emplace_back(pattern);
  });
  return entry;
}

void AddInstructionEntry(std::u16string_view definition) {
  Table().Add(definition);
}

void BuildInstructionTable() {
  const auto definitions = InstructionDefinitions();
  if (Table().Count() == static_cast<std::int16_t>(definitions.size())) return;
  Table().Clear();
  Table().Reserve(definitions.size());
  std::u16string text;
  for (const char* definition : definitions) {
    const std::string_view ascii(definition);
    text.assign(ascii.begin(), ascii.end());
    AddInstructionEntry(text);
  }
}

}  // namespace brisel
