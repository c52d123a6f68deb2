#include "platform/files/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/CodePage.h"
#include "platform/files/Descriptor.h"

namespace platform {
namespace {

// The least that a read grows its room by, for a file that states no size (a pipe, say).
constexpr std::size_t kChunkSize = 64 * 1024;

// The size of a file as the system states it, or 0 when it states none that holds (not a regular
// file, or one under /proc that says 0).
std::size_t SizeStated(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
}
std::size_t StatedSize(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? SizeStated(info) : 0;
}

// What the system knows of the file at `path` (links followed); false when there is none, or the
// path has no faithful form. Never throws.
bool StatPath(std::u16string_view path, struct stat& info) noexcept {
  try {
    if (path.empty()) return false;
    return ::stat(NativePath(path).c_str(), &info) == 0;
  } catch (...) {
    return false;
  }
}

Descriptor OpenForReading(std::u16string_view path) {
  const std::string native = NativePath(path);
  Descriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) throw FileError(Describe("read", native, errno));
  return fd;
}

// Reads the file to its end, straight into the string: first as much as it says it holds, and
// one byte more, so that its end is seen at once and a text's reading may add its last LF without
// a copy. Refuses to go past kMaxFileBytes: a file that is larger, or keeps growing (a pipe), is
// read no further than that.
std::string ReadAll(int fd, std::string_view name) {
  std::string bytes(std::min(StatedSize(fd), kMaxFileBytes) + 1, '\0');
  std::size_t total = 0;
  for (;;) {
    if (total == bytes.size())
      bytes.resize(std::min(std::max(2 * total, kChunkSize), kMaxFileBytes + 1));
    const ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(Describe("read", name, errno));
    }
    total += static_cast<std::size_t>(n);
    if (total > kMaxFileBytes) {
      throw FileTooLarge("cannot read " + std::string(name) + ": larger than " +
                         std::to_string(kMaxFileBytes >> 20) + " MiB");
    }
  }
  bytes.resize(total);
  return bytes;
}

}  // namespace

std::string NativePath(std::u16string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    const bool high = c >= 0xD800 && c < 0xDC00;
    const bool paired =
        high && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000;
    if (paired) {
      ++i;
    } else if (c == u'\0' || (c >= 0xD800 && c < 0xE000)) {
      throw FileError("cannot use the path " + ToUtf8(path) +
                      ": it holds a character that no file name can spell");
    }
  }
  return ToUtf8(path);
}

std::string Describe(std::string_view action, std::string_view path, int error) {
  return "cannot " + std::string(action) + " " + std::string(path) + ": " + std::strerror(error);
}

bool IsRegularFile(std::u16string_view path) noexcept {
  struct stat info {};
  return StatPath(path, info) && S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> RegularFileSize(std::u16string_view path) noexcept {
  struct stat info {};
  if (!StatPath(path, info) || !S_ISREG(info.st_mode)) return std::nullopt;
  return SizeStated(info);
}

std::optional<bool> SameExistingFile(std::u16string_view first,
                                     std::u16string_view second) noexcept {
  struct stat a {};
  struct stat b {};
  if (!StatPath(first, a) || !StatPath(second, b)) return std::nullopt;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsSameFile(std::u16string_view first, std::u16string_view second) noexcept {
  return SameExistingFile(first, second).value_or(false);
}

bool IsOpenFile(int descriptor, std::u16string_view path) noexcept {
  struct stat open {};
  struct stat named {};
  return fstat(descriptor, &open) == 0 && StatPath(path, named) && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

namespace {

// Appends a name to a folder's path.
void AppendName(std::string& path, std::string_view name) {
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
}

// The names of a path between its slashes, empty ones left out.
std::vector<std::string_view> NamesOf(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

// Whether the path names something; null when the system cannot tell.
std::optional<bool> Exists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return std::nullopt;
}

}  // namespace

std::string ResolvedPath(std::u16string_view path) noexcept {
  try {
    std::string native = NativePath(path);
    if (native.empty()) return {};
    if (native.front() != '/') {
      std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
      if (!folder) return {};
      std::string absolute = folder.get();
      AppendName(absolute, native);
      native = std::move(absolute);
    }
    const std::vector<std::string_view> names = NamesOf(native);
    // The leading names that exist, each under the one before, are resolved by the system.
    std::string existing = "/";
    std::size_t k = 0;
    for (; k < names.size(); ++k) {
      std::string next = existing;
      AppendName(next, names[k]);
      const std::optional<bool> exists = Exists(next);
      if (!exists) return {};
      if (!*exists) break;
      existing = std::move(next);
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(existing.c_str(), nullptr),
                                                     &std::free);
    if (!real) return {};
    // The rest as written, "." left out and ".." taking back the name before it.
    std::vector<std::string_view> parts = NamesOf(real.get());
    for (; k < names.size(); ++k) {
      if (names[k] == ".") continue;
      if (names[k] == "..") {
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.emplace_back(names[k]);
    }
    std::string resolved;
    for (const std::string_view part : parts) resolved.append("/").append(part);
    return resolved.empty() ? "/" : resolved;
  } catch (...) {
    return {};
  }
}

void DeleteRegularFile(std::u16string_view path) {
  const std::string native = NativePath(path);
  struct stat info {};
  if (::lstat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (::unlink(native.c_str()) != 0 && errno != ENOENT) {
    throw FileError(Describe("delete", native, errno), FileError::Action::Write);
  }
}

std::string ReadFileBytes(std::u16string_view path) {
  const Descriptor fd = OpenForReading(path);
  return ReadAll(fd.Get(), ToUtf8(path));
}

std::string ReadDescriptorBytes(int descriptor, std::string_view name) {
  return ReadAll(descriptor, name);
}

TextLines::TextLines(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

bool TextLines::Next(std::string_view& line) {
  if (pos_ >= bytes_.size()) return false;
  const std::size_t start = pos_;
  const std::size_t end = std::min(bytes_.find_first_of("\r\n", pos_), bytes_.size());
  line = bytes_.substr(start, end - start);
  pos_ = end + 1;
  if (end < bytes_.size() && bytes_[end] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n')
    ++pos_;
  return true;
}

}  // namespace platform
