#include "platform/files/SourceBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
  unwritten_ = std::exchange(other.unwritten_, 0);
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
  unwritten_ = 0;
  file_ = Descriptor();  // the lease goes with the descriptor
}

void SourceBytes::Release([[maybe_unused]] std::size_t upTo) noexcept {
#if defined(__linux__)
  if (!base_) return;
  const auto before = static_cast<std::size_t>(mapped_.data() - static_cast<char*>(base_));
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t whole =
      std::min(before + std::min(upTo, mapped_.size()), unwritten_) & ~(page - 1);
  // Pages already let go and not read since cost the system next to nothing to pass over.
  if (whole > 0) madvise(base_, whole, MADV_DONTNEED);
#endif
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

void SourceBytes::MakeMappedReturnsFeeds() noexcept {
  const std::span<char> all(static_cast<char*>(base_), length_);
  unwritten_ = length_;
  // The file is searched through a small buffer, which leaves the mapping's pages untouched
  // until the compile reads them (and lets them go behind it). A lone CR is made a LF in the
  // mapping, and its page from then on is the process's own.
  std::array<char, 16 * 1024> piece;
  for (std::size_t at = 0; at < all.size();) {
    const ssize_t got = pread(file_.Get(), piece.data(), std::min(piece.size(), all.size() - at),
                              static_cast<off_t>(at));
    if (got <= 0) {  // the pages themselves, then
      if (MakeLoneReturnsFeeds(all)) unwritten_ = 0;
      return;
    }
    const std::string_view read(piece.data(), static_cast<std::size_t>(got));
    for (std::size_t cr = read.find('\r'); cr != std::string_view::npos;
         cr = read.find('\r', cr + 1)) {
      const std::size_t place = at + cr;
      const char next = cr + 1 < read.size()     ? read[cr + 1]
                        : place + 1 < all.size() ? all[place + 1]
                                                 : 0;
      if (next == '\n') continue;
      all[place] = '\n';
      unwritten_ = std::min(unwritten_, place);
    }
    at += static_cast<std::size_t>(got);
  }
}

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
      bytes.MakeMappedReturnsFeeds();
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
        bytes.unwritten_ = std::min(bytes.unwritten_, end - 1);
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
