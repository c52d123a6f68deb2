/*
 * Cuts the main text and the include texts of a compile into lines on first request and keeps the
 * result for later calls.
 */
#include "library/driver/LineTable.h"

#include <algorithm>

#include "library/passes/BuildStatements.h"
#include "platform/files/FileSystem.h"

namespace brisel {

std::span<const std::string_view> LineTable::MainLines() {
  if (!mainCut_) {
    main_ = SourceLines(state_.Source);
    mainCut_ = true;
  }
  return main_;
}

std::span<const std::string_view> LineTable::IncludeLines(std::u16string_view path) {
  const auto& read = state_.IncludesRead;
  const auto found = std::find(read.begin(), read.end(), path);
  const auto index = static_cast<std::size_t>(found - read.begin());
  // For a path not found the index equals the number of entries.
  if (index >= state_.IncludeTexts.size()) return {};
  // A repeated request finds its entry here and skips the cutting.
  auto [it, added] = includes_.try_emplace(index);
  if (added) {
    platform::TextLines lines(state_.IncludeTexts[index]);
    for (std::string_view line; lines.Next(line);) it->second.push_back(line);
  }
  return it->second;
}

}  // namespace brisel
