#include "platform/files/SourceBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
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
  given_ = std::exchange(other.given_, false);
  base_ = std::exchange(other.base_, nullptr);
  length_ = std::exchange(other.length_, 0);
  mapped_ = std::exchange(other.mapped_, {});
  file_ = std::move(other.file_);
  decided_ = std::exchange(other.decided_, 0);
  buffer_ = std::move(other.buffer_);
  filled_ = std::exchange(other.filled_, 0);
  scanned_ = std::exchange(other.scanned_, 0);
  held_ = std::exchange(other.held_, 0);
  next_ = std::exchange(other.next_, 0);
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
  decided_ = filled_ = scanned_ = held_ = next_ = 0;
}

void SourceBytes::DecideRest() const noexcept {
  MakeLoneReturnsFeeds({MappedBytes() + decided_, mapped_.size() - decided_});
  decided_ = mapped_.size();
}

std::size_t SourceBytes::ReadMapped(std::size_t at, std::span<char> out) const noexcept {
  const std::size_t mark = MarkSize();
  std::size_t got = 0;
  const std::size_t fileBytes = length_ - mark;
  while (got < out.size() && at + got < fileBytes) {
    const ssize_t n =
        pread(file_.Get(), out.data() + got, std::min(out.size() - got, fileBytes - at - got),
              static_cast<off_t>(mark + at + got));
    if (n <= 0) return 0;
    got += static_cast<std::size_t>(n);
  }
  // The LF behind the last line, which only the mapping holds (see ReadTextFile).
  if (got < out.size() && at + got < mapped_.size()) out[got++] = '\n';
  return got;
}

void SourceBytes::EndReading() noexcept {
  std::string().swap(buffer_);
  filled_ = scanned_ = held_ = next_ = 0;
  given_ = false;
}

SourceBytes::Piece SourceBytes::ReadPiece() {
  if (!base_) {
    if (std::exchange(given_, true)) return {};
    return {owned_, true};
  }
  if (next_ == mapped_.size() && held_ == filled_) return {};
  // What came after the last piece goes to the buffer's start; the rest of its line follows.
  if (buffer_.empty()) buffer_.resize(kPieceBytes);
  std::memmove(buffer_.data(), buffer_.data() + held_, filled_ - held_);
  filled_ -= held_;
  scanned_ -= held_;
  held_ = 0;
  char* const mapping = MappedBytes();
  for (;;) {
    if (filled_ == buffer_.size()) buffer_.resize(2 * buffer_.size());  // a line longer than it
    const std::size_t want = std::min(buffer_.size() - filled_, mapped_.size() - next_);
    const std::size_t got = ReadMapped(next_, {buffer_.data() + filled_, want});
    if (got != want) {
      // The file cannot be read: the rest comes from the mapping itself.
      const std::size_t at = next_ - filled_;
      next_ = mapped_.size();
      held_ = filled_ = scanned_ = 0;
      return {View().substr(at), true};
    }
    // The lone CRs among the bytes read, decided from where the last reading stopped: a CR at
    // the end of what is read waits for the byte after it, unless it is the last of all.
    filled_ += got;
    next_ += got;
    const std::string_view held(buffer_.data(), filled_);
    std::size_t cr = held.find('\r', scanned_);
    const bool all = next_ == mapped_.size();
    for (; cr != std::string_view::npos && (all || cr + 1 < held.size());
         cr = held.find('\r', cr + 1)) {
      if (cr + 1 < held.size() && held[cr + 1] == '\n') continue;
      buffer_[cr] = '\n';
      mapping[next_ - filled_ + cr] = '\n';  // for those that read the bytes again
    }
    scanned_ = cr == std::string_view::npos ? filled_ : cr;
    decided_ = std::max(decided_, next_ - filled_ + scanned_);
    if (all) {
      held_ = filled_;
      return {held, true};
    }
    if (const std::size_t lf = held.rfind('\n'); lf != std::string_view::npos) {
      held_ = lf + 1;
      return {held.substr(0, held_), false};
    }
  }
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
      // The first bytes and the last are read from the file, not the mapping: a fault would map
      // the page cache's whole piece of the file around them (a large one for a file just
      // written), which the reading of the pieces keeps out of the compile's memory.
      std::array<char, 3> first{};
      char last = 0;
      if (pread(bytes.file_.Get(), first.data(), first.size(), 0) !=
              static_cast<ssize_t>(first.size()) ||
          pread(bytes.file_.Get(), &last, 1, static_cast<off_t>(all.size() - 1)) != 1) {
        fd = std::move(bytes.file_);
        bytes.Unmap();
        return ReadTextOf(std::move(fd), path);
      }
      std::size_t end = all.size();
      if (last != '\n' && last != '\r') {  // a last CR is made a LF with the others
        // The LF behind the last line goes into the rest of its page, which the file does not
        // fill; a file that fills its last page is read instead.
        if (end % static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) == 0) {
          fd = std::move(bytes.file_);
          bytes.Unmap();
          return ReadTextOf(std::move(fd), path);
        }
        static_cast<char*>(base)[end++] = '\n';
      }
      const std::size_t mark = ByteOrderMarkSize({first.data(), first.size()});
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
