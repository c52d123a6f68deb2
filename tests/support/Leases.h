#pragma once
// Whether the system grants read leases on the test's files (a system or file system may not):
// where it does not, the command reads its sources instead of mapping them, and the tests of the
// mapping have nothing to look at.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/IgnoredSignal.h"

namespace testing_support {

// Tries a lease on a file made for it in `folder`.
inline bool LeasesGranted(const std::string& folder) {
  const std::string path = folder + "/lease-probe";
  const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (made < 0) return false;
  ::close(made);
  const IgnoredSignal leaseBreaks(SIGIO);
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool granted = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (fd >= 0) ::close(fd);
  ::unlink(path.c_str());
  return granted;
}

}  // namespace testing_support
