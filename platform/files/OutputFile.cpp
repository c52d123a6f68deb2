#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/files/Descriptor.h"
#include "platform/files/FileSystem.h"

namespace platform {
namespace {

FileError WriteError(const std::string& path, int error) {
  return FileError(Describe("write", path, error), FileError::Action::Write);
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& path) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw WriteError(path, n == 0 ? ENOSPC : errno);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Writing to a FIFO whose reader has gone raises SIGPIPE, which would end the whole process (a
// host program too): the signal is held back while the file is written, and one that the write
// raised is taken away again, so that the write fails with EPIPE instead.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~PipeSignalHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool wasPending_ = false;
};

void WriteThrough(const std::string& path, std::span<const std::uint8_t> bytes) {
  const PipeSignalHeld held;
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd) throw WriteError(path, errno);
  const auto emptyAfterFailure = [&] {
    struct stat info {};
    if (fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) (void)::ftruncate(fd.Get(), 0);
  };
  try {
    WriteAll(fd.Get(), bytes, path);
  } catch (...) {
    emptyAfterFailure();
    throw;
  }
  if (!fd.Close()) throw WriteError(path, errno);
}

// Eight letters for a temporary file's name, from the system's random bytes: one call, where a
// std::random_device first asks the processor what it offers, which a virtual machine answers in
// some 26 us.
std::string RandomLetters() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, 8> bytes{};
  if (getentropy(bytes.data(), bytes.size()) != 0) {
    std::random_device random;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  }
  std::string letters;
  for (const unsigned char b : bytes) letters += kLetters[b % (sizeof kLetters - 1)];
  return letters;
}

// A new file beside `path`, hidden, with a name of its own; removed when it goes unless kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // Short enough for any file system's longest name.
    const std::string base = path.substr(folder.size(), 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = folder + "." + base + "." + RandomLetters();
      // O_EXCL: a name that is taken, by a link too, is never opened.
      fd_ = Descriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd_) {
        path_ = std::move(name);
        return;
      }
      if (errno != EEXIST) break;
    }
    throw WriteError(path, errno);
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Fd() const { return fd_.Get(); }
  bool Close() { return fd_.Close(); }
  // Puts the file at `path`; afterwards it is no longer removed. Over a file the two trade
  // places and the old one is removed under the temporary name: ext4 writes a file out at once
  // when a rename replaces another (0.2 to 1 ms for a small program), not after an exchange, and
  // the path holds one whole file or the other at every moment all the same.
  bool RenameTo(const std::string& path, [[maybe_unused]] bool replacing) {
#if defined(__GLIBC__) && defined(RENAME_EXCHANGE)
    if (replacing &&
        ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
      if (::unlink(path_.c_str()) != 0 && errno == EISDIR) {
        // A folder took the path meanwhile: it goes back, as a rename would not replace it.
        (void)::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        errno = EISDIR;
        return false;
      }
      path_.clear();
      return true;
    }
#endif
    // Without the exchange (another file system, nothing at the path any more) a plain rename.
    if (::rename(path_.c_str(), path.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  Descriptor fd_;
  std::string path_;
};

void WriteReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                    const struct stat* existing) {
  TemporaryFile temporary(path);
  if (existing) {
    // The owner is kept as far as this user may give a file away (root replacing a user's
    // program), the permissions always.
    if (existing->st_uid != geteuid() || existing->st_gid != getegid())
      (void)::fchown(temporary.Fd(), existing->st_uid, existing->st_gid);
    (void)::fchmod(temporary.Fd(), existing->st_mode & 0777);
  }
  WriteAll(temporary.Fd(), bytes, path);
  if (!temporary.Close() || !temporary.RenameTo(path, existing != nullptr))
    throw WriteError(path, errno);
}

}  // namespace

void WriteWholeFile(std::u16string_view path, std::span<const std::uint8_t> bytes) {
  const std::string native = NativePath(path);
  if (native.empty()) throw WriteError(native, ENOENT);
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0) {
    if (errno != ENOENT) throw WriteError(native, errno);
    if (native.back() == '/') throw WriteError(native, EISDIR);
    WriteReplacing(native, bytes, nullptr);
  } else if (S_ISREG(info.st_mode)) {
    WriteReplacing(native, bytes, &info);
  } else if (S_ISDIR(info.st_mode)) {
    throw WriteError(native, EISDIR);
  } else {
    WriteThrough(native, bytes);
  }
}

void WriteWholeFile(std::u16string_view path, std::string_view bytes) {
  WriteWholeFile(path,
                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace platform
