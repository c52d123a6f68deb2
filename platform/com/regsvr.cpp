// regsvr [--system] [-u] PATH: registers an in-process server, or with -u unregisters it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/Registry.h"
#include "platform/com/RegistryFile.h"
#include "platform/com/Server.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: regsvr [--system] [-u] PATH\n"
    "  Loads the in-process server PATH and calls its DllRegisterServer, which records its\n"
    "  classes in the registry, or its DllUnregisterServer, which takes them away.\n"
    "  -u        unregisters the server\n"
    "  --system  changes the machine-wide registry (as root): com/registry in the first\n"
    "            folder of $XDG_CONFIG_DIRS, else /etc/xdg/com/registry\n"
    "  Otherwise the registry changed is $COM_REGISTRY when set, else the user's,\n"
    "  $XDG_CONFIG_HOME/com/registry or ~/.config/com/registry; lookups read the user's\n"
    "  registry, then the machine-wide ones (with COM_REGISTRY set, that file alone).\n"
    "  Exit status: 0 done, 1 failed, 2 wrong arguments.\n";

int Usage() {
  // fputs needs a terminating NUL, which data() supplies here because the view covers a whole
  // string literal.
  std::fputs(kUsage.data(), stderr);
  return 2;
}

struct Options {
  bool unregister = false;
  bool system = false;
  std::string file;
};

// Takes flags in either order and then exactly one path. With "-u lib.so", argc is 3 and the loop
// stops at index 2, so at + 1 equals argc; a missing path or an extra argument breaks that
// equality.
bool Parse(int argc, char** argv, Options& options) {
  int at = 1;
  for (; at < argc; ++at) {
    const std::string_view option = argv[at];
    bool* flag = option == "-u"         ? &options.unregister
                 : option == "--system" ? &options.system
                                        : nullptr;
    if (!flag) break;
    // A flag given twice is a usage error.
    if (*flag) return false;
    *flag = true;
  }
  if (at + 1 != argc) return false;
  options.file = argv[at];
  // An unknown option such as "-x" ends the loop and would otherwise pass for the path. A file
  // whose name does start with a dash can be given as ./-name.
  return !options.file.empty() && options.file[0] != '-';
}

// The folder nearest to `file` that exists: where the file, or the folders it needs, are made.
std::filesystem::path ExistingFolder(const std::string& file) {
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ec;
  // The root is its own parent, so without the last test the loop would not end there. A lookup
  // error counts as a folder that does not exist, and the walk goes on upwards.
  while (!folder.empty() && !std::filesystem::exists(folder, ec) && folder != folder.root_path()) {
    folder = folder.parent_path();
  }
  // A relative path can run out of parents, which leaves the current folder.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Points the registration at the machine-wide registry: the server reads COM_REGISTRY too.
bool UseMachineRegistry() {
  // An empty COM_REGISTRY counts as unset.
  if (const char* file = std::getenv("COM_REGISTRY"); file && *file) {
    std::fprintf(stderr,
                 "regsvr: --system changes the machine-wide registry, but COM_REGISTRY names %s, "
                 "the only registry used while it is set; unset COM_REGISTRY first\n",
                 file);
    return false;
  }
  const std::string machine = com::MachineRegistryFile();
  com::RegistryTarget target;
  if (!com::FindRegistryTarget(machine, target)) {
    // The file is replaced by one made in its folder.
    const bool writable = access(ExistingFolder(target.file).c_str(), W_OK) == 0 &&
                          (!target.exists || access(target.file.c_str(), W_OK) == 0);
    // An existing file must be writable itself, even though replacing it takes rights on the
    // folder alone. access judges by the real user id, not the effective one.
    if (!writable) {
      std::fprintf(stderr,
                   "regsvr: the machine-wide registry %s cannot be changed by this user; run "
                   "regsvr --system as root\n",
                   machine.c_str());
      return false;
    }
  }
  // Every user reads the machine's registry, whatever umask the caller has.
  umask(umask(0) & ~mode_t{044});
  // The mask has just lost its read bits for group and others, 077 becoming 033, so a file created
  // with mode 0666 ends up 0644. Overwriting is asked for because an empty COM_REGISTRY passes the
  // test at the top and would otherwise stay.
  return setenv("COM_REGISTRY", machine.c_str(), 1) == 0;
}

// Says what keeps the registry from being used, if anything does.
bool RegistryRefused() {
  const std::string registry = com::RegistryFile();
  const auto problem = com::RegistryFileProblem(registry);
  if (!problem) return false;
  std::fprintf(stderr, "regsvr: the registry %s %s; it is left as it is\n", registry.c_str(),
               problem->c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return Usage();
  // This comes before the registry check and the server call, as both depend on which registry
  // COM_REGISTRY selects.
  if (options.system && !UseMachineRegistry()) return 1;
  // Refusing here means that no code of the server has run yet.
  if (RegistryRefused()) return 1;

  const std::string& file = options.file;
  const char* entry = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  const com::EntryCall call = com::CallServerEntry(file, entry);
  switch (call.outcome) {
    case com::EntryCall::Outcome::NotLoaded:
      std::fprintf(stderr, "regsvr: cannot load %s: %s\n", file.c_str(), call.problem.c_str());
      return 1;
    case com::EntryCall::Outcome::NoEntry:
      std::fprintf(stderr, "regsvr: %s has no entry point %s\n", file.c_str(), entry);
      return 1;
    case com::EntryCall::Outcome::Called:
      break;
  }
  // Called says just that the entry point ran; its own HRESULT decides success, and positive codes
  // such as S_FALSE count as success.
  if (FAILED(call.result)) {
    std::fprintf(stderr, "regsvr: %s of %s failed: %s\n", entry, file.c_str(),
                 com::DescribeStatus(call.result).c_str());
    // The registry may have become something else meanwhile.
    RegistryRefused();
    return 1;
  }
  std::printf("regsvr: %s of %s succeeded.\n", entry, file.c_str());
  return 0;
}
