#include "platform/files/SourceBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <span>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace platform {

SourceBytes& SourceBytes::operator=(SourceBytes&& other) noexcept {
  if (this == &other) return *this;
  Unmap();
  owned_ = std::move(other.owned_);
  base_ = std::exchange(other.base_, nullptr);
  length_ = std::exchange(other.length_, 0);
  mapped_ = std::exchange(other.mapped_, {});
  file_ = std::move(other.file_);
  return *this;
}

void SourceBytes::Unmap() noexcept {
#if defined(__linux__)
  if (base_) munmap(base_, length_);
#endif
  base_ = nullptr;
  length_ = 0;
  mapped_ = {};
  file_ = Descriptor();  // the lease goes with the descriptor
}

namespace {

#if defined(__linux__)
// Whether a lease's break would reach the process harmlessly: SIGIO, which it is signalled
// with, is ignored.
bool IgnoresLeaseBreaks() {
  struct sigaction current {};
  return sigaction(SIGIO, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// The size of the regular file open at `fd`, once no other process may write it or cut it: the
// read lease is taken first, and refused while the file is open for writing anywhere. Null for
// a file that is not to be mapped.
std::optional<std::size_t> LeasedSize(int fd) {
  const auto mappable = [fd]() -> std::optional<std::size_t> {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size < SourceBytes::kMappedFrom || size > kMaxFileBytes) return std::nullopt;
    return size;
  };
  // The size is asked again under the lease: the file may have changed before it.
  if (!mappable() || !IgnoresLeaseBreaks() || fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
    return std::nullopt;
  return mappable();
}
#endif

}  // namespace

SourceBytes SourceBytes::ReadTextFile(std::u16string_view path, [[maybe_unused]] Reading reading) {
  const std::string native = NativePath(path);
  Descriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) throw FileError(Describe("read", native, errno));
#if defined(__linux__)
  if (const std::optional<std::size_t> size =
          reading == Reading::MapWhereLeased ? LeasedSize(fd.Get()) : std::nullopt) {
    // Private and writable: what NormaliseLineEnds changes is copied, page by page, and the file
    // stays as it is.
    void* const base = mmap(nullptr, *size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd.Get(), 0);
    if (base != MAP_FAILED) {
      SourceBytes bytes;
      bytes.base_ = base;
      bytes.length_ = *size;
      bytes.file_ = std::move(fd);
      const std::span<char> all(static_cast<char*>(base), *size);
      MakeLoneReturnsFeeds(all);
      std::size_t end = all.size();
      if (all.back() != '\n') {
        // The LF behind the last line goes into the rest of its page, which the file does not
        // fill; a file that fills its last page is read instead.
        if (end % static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) == 0) {
          fd = std::move(bytes.file_);
          bytes.Unmap();
          return ReadTextOf(std::move(fd), path);
        }
        static_cast<char*>(base)[end++] = '\n';
      }
      const std::size_t mark = ByteOrderMarkSize({all.data(), end});
      bytes.mapped_ = {all.data() + mark, end - mark};
      return bytes;
    }
  }
#endif
  return ReadTextOf(std::move(fd), path);
}

SourceBytes SourceBytes::ReadTextOf(Descriptor fd, std::u16string_view path) {
  std::string bytes = ReadDescriptorBytes(fd.Get(), ToUtf8(path));
  NormaliseLineEnds(bytes);
  return bytes;
}

}  // namespace platform
