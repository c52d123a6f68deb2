#pragma once
// The lines of a compile's files as pass 1 read them, cut once for the listing and the messages:
// what they show is what was compiled, even where a file has changed or gone since.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"

namespace brisel {

class LineTable {
 public:
  explicit LineTable(const CompileState& state) : state_(state) {}

  // The lines of the main text, or of the include file that pass 1 read from `path`; none for a
  // file that it did not read. They view the compile state's texts.
  std::span<const std::string_view> MainLines();
  std::span<const std::string_view> IncludeLines(std::u16string_view path);

 private:
  const CompileState& state_;
  std::vector<std::string_view> main_;
  bool mainCut_ = false;
  std::map<std::size_t, std::vector<std::string_view>> includes_;  // by index of IncludesRead
};

}  // namespace brisel
