#pragma once
// The windows that the assembler object shows during a compile: the progress and result windows
// when a display can be had, a silent stand-in otherwise.
#include <memory>

#include "library/driver/CompileWindows.h"

namespace brisel {

std::unique_ptr<CompileWindows> MakeLibraryWindows();

}  // namespace brisel
