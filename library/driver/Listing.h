#pragma once
// Reports of a successful compile that front ends write beside the output or show.
#include <string>

namespace brisel {

// One line per source line, the main text's and the include files' (marked <1>): line number,
// offset, the bytes emitted for that line, the source text. Long data wraps onto further lines;
// rb shows as <res COUNT>.
std::string BuildListing();

// A make rule: the output depends on the source and on every include file that the compile read.
// Throws std::invalid_argument for a path that make cannot spell (one with a line break).
std::string BuildMakeRule(const std::string& output, const std::string& source);

}  // namespace brisel
