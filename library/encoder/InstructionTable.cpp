#include "library/encoder/InstructionTable.h"

#include <array>

#include "library/encoder/BitString.h"
#include "library/encoder/Definitions.h"

namespace brisel {
namespace {

// Hands each piece of `text` between separators to `take`.
template <typename Take>
constexpr void ForEachPiece(std::string_view text, char separator, Take&& take) {
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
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
constexpr void ForEachForm(std::string_view definition, Take&& take) {
  const std::size_t blank = definition.find(' ');
  std::string_view forms;
  if (blank != std::string_view::npos) {
    forms = definition.substr(blank + 1);
    forms = forms.substr(0, forms.find(' '));
  }
  ForEachPiece(forms, '|', [&](std::string_view piece) {
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
      take(std::string_view{}, piece);
    } else {
      take(piece.substr(0, colon), piece.substr(colon + 1));
    }
  });
}

// The table is prepared by the compiler, in two steps: the words and runs of every form in flat
// arrays, then the forms as views of them.
struct TableSizes {
  std::size_t forms = 0, words = 0, runs = 0;
};

// Keeps the runs of one pattern in a flat array, from a place on.
template <std::size_t N>
struct RunsAt {
  std::array<PatternRun, N>& runs;
  std::size_t begin, end;
  constexpr std::size_t size() const { return end - begin; }
  constexpr PatternRun& operator[](std::size_t i) { return runs[begin + i]; }
  constexpr void push_back(const PatternRun& run) { runs[end++] = run; }
};

constexpr TableSizes kSizes = [] {
  TableSizes sizes;
  for (const std::string_view definition : kInstructionDefinitions) {
    ForEachForm(definition, [&](std::string_view form, std::string_view pattern) {
      ++sizes.forms;
      ForEachPiece(form, ',', [&](std::string_view) { ++sizes.words; });
      // The encoder fills patterns as bit strings do: none may be longer than a bit string. The
      // runs are counted in room for that many (a pattern has at most a run a bit).
      if (pattern.size() > BitString::kCapacity) throw "a pattern longer than a bit string holds";
      std::array<PatternRun, BitString::kCapacity> scratch{};
      RunsAt<BitString::kCapacity> counted{scratch, 0, 0};
      CutPatternInto(pattern, counted);
      sizes.runs += counted.size();
    });
  }
  return sizes;
}();

constexpr std::size_t kEntries = std::size(kInstructionDefinitions);

struct FormPlace {
  std::size_t firstWord = 0, words = 0, firstRun = 0, runs = 0;
};

struct TableData {
  std::array<FormWord, kSizes.words> words{};
  std::array<PatternRun, kSizes.runs> runs{};
  std::array<FormPlace, kSizes.forms> forms{};
  std::array<std::size_t, kEntries + 1> firstForm{};  // an entry's forms end where the next's begin
};

constexpr TableData kData = [] {
  TableData data;
  std::size_t form = 0, word = 0, run = 0;
  for (std::size_t e = 0; e < kEntries; ++e) {
    data.firstForm[e] = form;
    ForEachForm(kInstructionDefinitions[e], [&](std::string_view text, std::string_view pattern) {
      FormPlace& place = data.forms[form++];
      place.firstWord = word;
      ForEachPiece(text, ',', [&](std::string_view w) {
        data.words[word++] = {w, ClassFromName(w)};
      });
      place.words = word - place.firstWord;
      place.firstRun = run;
      RunsAt<kSizes.runs> runs{data.runs, run, run};
      CutPatternInto(pattern, runs);
      run = runs.end;
      place.runs = run - place.firstRun;
    });
  }
  data.firstForm[kEntries] = form;
  return data;
}();

constexpr std::array<PreparedForm, kSizes.forms> kForms = [] {
  std::array<PreparedForm, kSizes.forms> forms{};
  for (std::size_t f = 0; f < kSizes.forms; ++f) {
    const FormPlace& place = kData.forms[f];
    forms[f] = {std::span<const FormWord>(kData.words.data() + place.firstWord, place.words),
                std::span<const PatternRun>(kData.runs.data() + place.firstRun, place.runs)};
  }
  return forms;
}();

}  // namespace

InstructionTable& Table() {
  static InstructionTable table;
  return table;
}

int InstructionTable::Find(std::string_view mnemonic) const {
  const int* found = index_.Find(mnemonic);
  return found ? *found : -1;
}

std::span<const PreparedForm> InstructionTable::Prepared(int entry) const {
  const auto e = static_cast<std::size_t>(entry);
  return std::span<const PreparedForm>(kForms).subspan(kData.firstForm[e],
                                                       kData.firstForm[e + 1] - kData.firstForm[e]);
}

void InstructionTable::Build() {
  index_.Clear();
  count_ = 0;
  for (const std::string_view definition : kInstructionDefinitions) {
    // Mnemonics are unique; should one repeat, the first entry keeps it, as a scan from index 0
    // would.
    index_.Insert(definition.substr(0, definition.find(' ')), static_cast<int>(count_++));
  }
}

void BuildInstructionTable() {
  if (Table().Count() == static_cast<std::int16_t>(kEntries)) return;
  Table().Build();
}

}  // namespace brisel
