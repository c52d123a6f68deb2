// regsvr [-u] PATH: registers an in-process server, or with -u unregisters it.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/com/Registry.h"
#include "platform/com/Server.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: regsvr [-u] PATH\n"
    "  Loads the in-process server PATH and calls its DllRegisterServer,\n"
    "  or with -u its DllUnregisterServer. The registry file is $COM_REGISTRY when set.\n";

int Usage() {
  std::fputs(kUsage.data(), stderr);
  return 2;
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
  bool unregister = false;
  int at = 1;
  if (at < argc && std::string_view(argv[at]) == "-u") {
    unregister = true;
    ++at;
  }
  if (at + 1 != argc) return Usage();
  const std::string file = argv[at];
  if (file.empty() || file[0] == '-') return Usage();
  if (RegistryRefused()) return 1;

  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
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
