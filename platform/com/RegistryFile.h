#pragma once
// The registry's files on disk. A registry is only ever a regular file, or absent: a path that
// leads to anything else is refused and never opened in a way that could block or read without
// end. A registry is replaced whole (a temporary file beside it, renamed over it) and changed
// under an advisory lock on a lock file beside it.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Types.h"

namespace com {

// No registry is larger than this; a larger file is refused rather than read.
inline constexpr std::size_t kRegistryLimit = std::size_t{1} << 20;

// Why a registry file cannot be used, said after its path ("is a folder"), or nothing.
using RegistryProblem = std::optional<std::string>;

// The regular file that a registry path leads to once its symbolic links are followed.
struct RegistryTarget {
  std::string file;
  bool exists = false;
  mode_t mode = 0;  // of the existing file
  uid_t owner = 0;
  gid_t group = 0;
};

// Follows the links of `path` itself (not of the folders above it). A missing file, or a missing
// folder on the way, is an absent registry.
RegistryProblem FindRegistryTarget(const std::string& path, RegistryTarget& target);

// The bytes of the registry file at `path`, following links; nothing when it is absent.
RegistryProblem ReadRegistryBytes(const std::string& path, std::optional<std::string>& bytes);

// Holds the advisory lock of a registry target for as long as it lives.
class RegistryLock {
 public:
  RegistryLock() = default;
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  // Creates the target's folders when needed, then waits for the lock of `target`.
  RegistryProblem Take(const RegistryTarget& target);

 private:
  int fd_ = -1;
};

// Writes `bytes` to a temporary file beside the target and renames it over the target. The file
// keeps the mode and owner of the one it replaces; a new one gets the mode a new file gets.
HRESULT ReplaceRegistryFile(const RegistryTarget& target, std::string_view bytes);

}  // namespace com
