// The library's windows while it is built without its window system: nothing is shown, and a
// compile returns as soon as it is done.
#include "library/server/LibraryWindows.h"

namespace brisel {

std::unique_ptr<CompileWindows> MakeLibraryWindows() {
  return std::make_unique<NoWindows>();
}

}  // namespace brisel
