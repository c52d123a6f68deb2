#include "platform/com/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/files/Descriptor.h"

namespace com {
namespace {

using platform::Descriptor;

// As many links as Linux follows in one path.
constexpr int kMaxLinks = 40;

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::generic_category().message(error);
}

// The problem of a registry path that leads to this kind of file.
RegistryProblem KindProblem(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return std::nullopt;
    case S_IFDIR:
      return "is a folder";
    case S_IFCHR:
    case S_IFBLK:
      return "is a device";
    case S_IFIFO:
      return "is a FIFO";
    case S_IFSOCK:
      return "is a socket";
    default:
      return "is not a regular file";
  }
}

RegistryProblem TooLarge() {
  return "is larger than 1 MiB";
}

// Nothing there: the registry is absent.
bool Missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A temporary file of our own beside `file`: O_EXCL makes sure no file of anybody else's is taken,
// and the mode lets the umask act as it does on any new file.
int CreateTemporary(const std::string& file, std::string& temporary) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temporary = file + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

RegistryProblem FindRegistryTarget(const std::string& path, RegistryTarget& target) {
  target = {};
  std::filesystem::path file(path);
  for (int links = 0;; ++links) {
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) {
      if (!Missing(errno)) return Reason("cannot be read", errno);
      target.file = file.string();
      return std::nullopt;
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == kMaxLinks) return Reason("cannot be read", ELOOP);
      std::error_code ec;
      const std::filesystem::path to = std::filesystem::read_symlink(file, ec);
      if (ec) return Reason("cannot be read", ec.value());
      file = to.is_absolute() ? to : file.parent_path() / to;
      continue;
    }
    if (RegistryProblem problem = KindProblem(st.st_mode)) return problem;
    target = {file.string(), true, static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    return std::nullopt;
  }
}

RegistryProblem ReadRegistryBytes(const std::string& path, std::optional<std::string>& bytes) {
  bytes.reset();
  // The kind is known before the file is opened: opening a FIFO or a device could block, or
  // start the device.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return Missing(errno) ? RegistryProblem() : Reason("cannot be read", errno);
  }
  if (RegistryProblem problem = KindProblem(st.st_mode)) return problem;
  if (static_cast<std::uintmax_t>(st.st_size) > kRegistryLimit) return TooLarge();
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) return Missing(errno) ? RegistryProblem() : Reason("cannot be read", errno);
  // The path may have been given to something else since.
  if (fstat(file.Get(), &st) != 0) return Reason("cannot be read", errno);
  if (RegistryProblem problem = KindProblem(st.st_mode)) return problem;

  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Reason("cannot be read", errno);
    if (got == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (text.size() + static_cast<std::size_t>(got) > kRegistryLimit) return TooLarge();
    text.append(buffer, static_cast<std::size_t>(got));
  }
  bytes = std::move(text);
  return std::nullopt;
}

RegistryLock::~RegistryLock() {
  // Closing the descriptor lets the lock go.
  if (fd_ >= 0) close(fd_);
}

RegistryProblem RegistryLock::Take(const RegistryTarget& target) {
  const std::filesystem::path file(target.file);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Reason("cannot be written", ec.value());
  // The lock file stays: taking one away while another process waits on it would let two
  // changes run at once.
  const std::string lock = target.file + ".lock";
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  fd_ = open(lock.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd_ < 0 && errno == EACCES) fd_ = open(lock.c_str(), O_RDONLY | kFlags);
  if (fd_ < 0) return Reason(("cannot be locked (" + lock + ")").c_str(), errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    return "cannot be locked: " + lock + " is not a regular file";
  }
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return Reason("cannot be locked", errno);
  }
  return std::nullopt;
}

HRESULT ReplaceRegistryFile(const RegistryTarget& target, std::string_view bytes) {
  std::string temporary;
  Descriptor file(CreateTemporary(target.file, temporary));
  if (file.Get() < 0) return REGDB_E_WRITEREGDB;
  bool written = true;
  if (target.exists) {
    // The owner is kept as far as this user may give a file away; the mode always.
    if (target.owner != geteuid() || target.group != getegid()) {
      if (fchown(file.Get(), target.owner, target.group) != 0) {
      }
    }
    written = fchmod(file.Get(), target.mode) == 0;
  }
  written = written && WriteAll(file.Get(), bytes) && fsync(file.Get()) == 0;
  if (!file.Close() || !written || rename(temporary.c_str(), target.file.c_str()) != 0) {
    unlink(temporary.c_str());
    return REGDB_E_WRITEREGDB;
  }
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = std::filesystem::path(target.file).parent_path();
  Descriptor directory(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (directory.Get() >= 0) fsync(directory.Get());
  return S_OK;
}

}  // namespace com
