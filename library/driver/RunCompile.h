#pragma once
// The compile sequence: reset, the four passes as far as they succeed, the result code, the result
// window. Every step runs under a fault trap; nothing escapes to the caller.
#include <cstdint>

#include "library/driver/CompileWindows.h"

namespace brisel {

// Runs a compile of State().SourceText into State().OutputPath and returns the result code that
// the result window was given. Never throws.
std::int32_t RunCompile(CompileWindows& windows) noexcept;

// Deletes the file at State().OutputPath when one is there (after a failed compile), unless it is
// an include file that the compile read. Never throws.
void DeleteFailedOutput() noexcept;

}  // namespace brisel
