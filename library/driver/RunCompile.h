#pragma once
// The compile sequence: reset, the four passes as far as they succeed, the result code, the result
// window. Every step runs under a fault trap; nothing escapes to the caller.
#include <cstdint>

#include "library/driver/CompileWindows.h"

namespace brisel {

// What pass 1 reads: State().Source as it is, or State().SourceText made the source first (a step
// of pass 1, so that no room for its bytes is reported as any fault of the pass is).
enum class SourceFrom { Bytes, Text };

// Runs a compile of the source into State().OutputPath and returns the result code that the
// result window was given. Never throws.
std::int32_t RunCompile(CompileWindows& windows, SourceFrom from = SourceFrom::Bytes) noexcept;

// What a failed compile leaves at State().OutputPath: a regular file there is deleted, unless it is
// a file that the compile reads; a link, device or anything else stays as it is. Never throws.
void DeleteFailedOutput() noexcept;

}  // namespace brisel
