#include "platform/files/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/CodePage.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

std::string NativePath(std::u16string_view path) {
  return ToUtf8(path);
}

std::string Describe(std::string_view what, std::u16string_view path) {
  return std::string(what) + " " + NativePath(path) + ": " + std::strerror(errno);
}

// The size of an open file as the system states it, or 0 when it states none that holds (not a
// regular file, or one under /proc that says 0).
std::size_t StatedSize(std::FILE* file) {
  struct stat info {};
  const bool sized = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  return sized ? static_cast<std::size_t>(info.st_size) : 0;
}

// What the system knows of the file at `path`; false when there is none (or the path cannot be
// one). Never throws.
bool StatPath(std::u16string_view path, struct stat& info) noexcept {
  try {
    if (path.empty()) return false;
    const std::string native = NativePath(path);
    if (native.find('\0') != std::string::npos) return false;
    return ::stat(native.c_str(), &info) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::u16string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return u".";
    buffer.resize(buffer.size() * 2);
  }
  return FromUtf8(buffer.data());
}

bool IsRegularFile(std::u16string_view path) noexcept {
  struct stat info {};
  return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool IsSameFile(std::u16string_view first, std::u16string_view second) noexcept {
  struct stat a {};
  struct stat b {};
  return StatPath(first, a) && StatPath(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void DeleteFileAt(std::u16string_view path) {
  const std::string native = NativePath(path);
  if (std::remove(native.c_str()) != 0 && errno != ENOENT) {
    throw FileError(Describe("cannot delete", path));
  }
}

std::string ReadFileBytes(std::u16string_view path) {
  const std::string native = NativePath(path);
  FileHandle file(std::fopen(native.c_str(), "rb"));
  if (!file) throw FileError(Describe("cannot open", path));
  // Read straight into a string of the file's size; whatever the size did not tell (a file that
  // grew, one under /proc that says 0) follows in chunks.
  std::string bytes;
  if (const std::size_t size = StatedSize(file.get()); size > 0) {
    bytes.resize(size);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  }
  std::array<char, 65536> chunk;
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
    bytes.append(chunk.data(), n);
  if (std::ferror(file.get())) throw FileError(Describe("cannot read", path));
  return bytes;
}

std::u16string Read1251Lines(std::u16string_view path) {
  const std::string native = NativePath(path);
  FileHandle file(std::fopen(native.c_str(), "rb"));
  if (!file) throw FileError(Describe("cannot open", path));
  Lines1251Decoder decoder(StatedSize(file.get()));
  // A chunk small enough to stay in the cache while it is decoded.
  std::array<char, kBufferSize> chunk;
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
    decoder.Add(std::string_view(chunk.data(), n));
  if (std::ferror(file.get())) throw FileError(Describe("cannot read", path));
  return decoder.Finish();
}

TextLineReader::TextLineReader(std::u16string_view path) : bytes_(ReadFileBytes(path)) {
  SkipByteOrderMark();
}

void TextLineReader::SkipByteOrderMark() {
  if (bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

bool TextLineReader::Next(std::u16string& line) {
  line.clear();
  if (pos_ >= bytes_.size()) return false;
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    if (c == '\n') return true;
    if (c == '\r') {
      if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
      return true;
    }
    line.push_back(CharFrom1251(static_cast<std::uint8_t>(c)));
  }
  return true;
}

BinaryFileWriter::BinaryFileWriter(std::u16string_view path) {
  const std::string native = NativePath(path);
  if (native.empty() || native.find('\0') != std::string::npos) {
    errno = ENOENT;
    throw FileError(Describe("cannot create", path));
  }
  file_.reset(std::fopen(native.c_str(), "wb"));
  if (!file_) throw FileError(Describe("cannot create", path));
  buffer_.reserve(kBufferSize);
}

void BinaryFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (!file_) throw FileError("write to a closed file");
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() > kBufferSize) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
      throw FileError("cannot write the output file");
    return;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void BinaryFileWriter::Flush() {
  if (buffer_.empty()) return;
  const bool written =
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) == buffer_.size();
  buffer_.clear();
  if (!written) throw FileError("cannot write the output file");
}

void BinaryFileWriter::WriteZeros(std::size_t count) {
  static constexpr std::array<std::uint8_t, 512> kZeros{};
  while (count > 0) {
    const std::size_t n = count < kZeros.size() ? count : kZeros.size();
    Write(std::span(kZeros.data(), n));
    count -= n;
  }
}

void BinaryFileWriter::Close() {
  if (!file_) return;
  Flush();
  std::FILE* f = file_.release();
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) throw FileError("cannot write the output file");
}

}  // namespace platform
