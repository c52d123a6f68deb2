#pragma once
// The library's windows are a module of their own, libbrisel-windows.so beside libbrisel.so, which
// the library loads only when a compile shows windows: creating an object and compiling without
// windows never load Qt. This is what the two sides share; the module knows nothing of the
// compile state, and asks the library through CompileOutput for what it needs of it.
#include <memory>
#include <string>

#include "library/driver/CompileWindows.h"

namespace brisel {

inline constexpr const char* kWindowsModuleFile = "libbrisel-windows.so";

// What the result window needs of the compile it reports.
class CompileOutput {
 public:
  virtual ~CompileOutput() = default;
  // The path the compile wrote to (its output, and the program the run button starts).
  virtual std::u16string Path() const = 0;
  // Deletes the output of a failed compile, as the library does: never a file the compile read.
  virtual void DeleteFailed() = 0;
};

// In the module: the progress and result windows for a compile on the calling thread, or null
// when none can be shown there (no display, or a thread other than the Qt application's).
// `output` outlives them.
std::unique_ptr<CompileWindows> MakeWindows(CompileOutput& output);

// The module's one exported symbol: MakeWindows, released to the caller, null for any exception.
inline constexpr const char* kMakeWindowsEntry = "BriselMakeWindows";
using MakeWindowsEntry = CompileWindows* (*)(CompileOutput& output) noexcept;

}  // namespace brisel
