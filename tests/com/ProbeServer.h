#pragma once
// The probe server: the library built with windows that report each of their operations to a
// probe the test sets, as a window message handled during a compile would run the test's code.
#include <cstdint>

enum ProbeStep : int {
  kMakeWindows = 0,  // the library asks for its windows, before the compile
  kShowProgress = 1,
  kUpdate = 2,      // detail: the pass, 1 to 5
  kShowInfo = 3,    // detail: the result code
  kShowResult = 4,  // the modal result window
};

using CompileProbe = void (*)(ProbeStep step, std::int32_t detail, void* context);

// Exported by the probe server; a null probe stops the reports.
using SetCompileProbeFunction = void (*)(CompileProbe probe, void* context);
inline constexpr const char* kSetCompileProbe = "BriselSetCompileProbe";
