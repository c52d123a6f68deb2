#pragma once
// The files that a compile reads, which nothing that it writes or deletes may touch.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"

namespace brisel {

// The paths that the include lines of a main text name, in order, whether or not pass 1 reached
// them, found as pass 1 finds them (in the current directory, then in `folders`).
std::vector<std::u16string> IncludesNamedIn(std::string_view sourceText, bool escaped,
                                            std::span<const std::u16string> folders);

// True when `path` names, however it is spelt, an include file that pass 1 read or that an include
// line of the main text names: a compile that fails before a line is reached must not take away
// the file that the line includes.
bool IsCompileInput(const CompileState& state, std::u16string_view path);

}  // namespace brisel
