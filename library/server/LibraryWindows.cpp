// The library's windows come from its windows module, loaded from beside the library the first
// time a compile may show them. A compile that can show none (no display, a thread that is not
// the Qt application's) never loads it, nor Qt with it.
#include "library/server/LibraryWindows.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "library/server/StateOutput.h"
#include "platform/ui/Display.h"

namespace brisel {
namespace {

bool QtLoaded() {
  void* qt = dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (qt) dlclose(qt);
  return qt != nullptr;
}

// Whether the module could show windows: a process that has Qt already may have an application
// (the module asks it), one without makes it only on its first thread, with a display.
bool WindowsMayBeShown() {
  return QtLoaded() || (gettid() == getpid() && platform::ui::DisplayReachable());
}

// The module's entry, or null when the module is missing, fails to load or is not ours: then
// every compile runs without windows. Once loaded it stays, since Qt holds on to its data.
MakeWindowsEntry LoadWindowsModule() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadWindowsModule), &self) == 0 || !self.dli_fname) {
    return nullptr;
  }
  const std::string library = self.dli_fname;
  const std::size_t slash = library.rfind('/');
  if (slash == std::string::npos) return nullptr;  // found by search, its folder unknown
  const std::string module = library.substr(0, slash + 1) + kWindowsModuleFile;
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) return nullptr;
  auto* entry = reinterpret_cast<MakeWindowsEntry>(dlsym(handle, kMakeWindowsEntry));
  if (!entry) dlclose(handle);
  return entry;
}

}  // namespace

std::unique_ptr<CompileWindows> MakeLibraryWindows() {
  if (WindowsMayBeShown()) {
    static const MakeWindowsEntry make = LoadWindowsModule();
    static StateOutput output;
    if (make) {
      if (CompileWindows* windows = make(output)) return std::unique_ptr<CompileWindows>(windows);
    }
  }
  return std::make_unique<NoWindows>();
}

}  // namespace brisel
