#pragma once
// A bit pattern cut into runs, when the table is built, so that filling it in takes a step a run
// instead of a step a character: runs of fixed bits, and runs of one field's letters.
#include <cstdint>
#include <string_view>
#include <vector>

namespace brisel {

struct PatternRun {
  static constexpr std::uint8_t kFixed = 3;  // the letters 'a', 'b', 'c' are 0, 1, 2
  std::uint64_t bits = 0;                    // a fixed run's bits, its first bit highest
  std::uint8_t length = 0;                   // characters in the run
  std::uint8_t letter = kFixed;
  bool lastOfLetter = false;  // the last run of its letter: a longer field goes on behind it
};

// Appends the runs of a pattern of '0', '1', 'a', 'b' and 'c' (any other character is a fixed 0)
// to `runs`, anything with size(), operator[] and push_back; its runs before are not looked at.
template <typename Char, typename Runs>
constexpr void CutPatternInto(std::basic_string_view<Char> pattern, Runs& runs) {
  constexpr std::uint8_t kMostFixedBits = 64;
  const std::size_t first = runs.size();
  for (const Char c : pattern) {
    const std::uint8_t letter = c >= Char('a') && c <= Char('c')
                                    ? static_cast<std::uint8_t>(c - Char('a'))
                                    : PatternRun::kFixed;
    const std::size_t last = runs.size() - 1;
    if (runs.size() == first || runs[last].letter != letter ||
        (letter == PatternRun::kFixed && runs[last].length == kMostFixedBits)) {
      runs.push_back(PatternRun{.letter = letter});
    }
    PatternRun& run = runs[runs.size() - 1];
    ++run.length;
    if (letter == PatternRun::kFixed) run.bits = run.bits << 1 | (c == Char('1') ? 1 : 0);
  }
  bool seen[3] = {};
  for (std::size_t k = runs.size(); k-- > first;) {
    PatternRun& run = runs[k];
    if (run.letter == PatternRun::kFixed || seen[run.letter]) continue;
    seen[run.letter] = true;
    run.lastOfLetter = true;
  }
}

// The runs of a pattern, as CutPatternInto cuts them.
inline std::vector<PatternRun> CutPattern(std::string_view pattern) {
  std::vector<PatternRun> runs;
  CutPatternInto(pattern, runs);
  return runs;
}

}  // namespace brisel
