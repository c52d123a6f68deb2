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

// The runs of a pattern of '0', '1', 'a', 'b' and 'c' (any other character is a fixed 0).
std::vector<PatternRun> CutPattern(std::string_view pattern);

}  // namespace brisel
