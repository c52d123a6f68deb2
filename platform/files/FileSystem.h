#pragma once
// The file services that the compiler relies on: the current directory, the file test, reading a
// text file line by line in the single-byte code page, and creating, writing and deleting a file.
// Paths are UTF-16 and are handed to the system as UTF-8.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file that cannot be opened, read, created, written or deleted.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::u16string CurrentDirectory();

// The whole content of a file; throws FileError.
std::string ReadFileBytes(std::u16string_view path);

// A whole Windows-1251 text file as Decode1251Lines gives it, decoded piece by piece as it is read
// (its bytes are never held whole); throws FileError.
std::u16string Read1251Lines(std::u16string_view path);

// True for an existing regular file (or a link to one); false for anything else. Never throws.
bool IsRegularFile(std::u16string_view path) noexcept;

// True when both paths name one existing file, however they are spelt (links followed); false
// otherwise, and for a path that names nothing. Never throws.
bool IsSameFile(std::u16string_view first, std::u16string_view second) noexcept;

// Deletes the file; throws FileError when it exists and cannot be removed.
void DeleteFileAt(std::u16string_view path);

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads a text file in Windows-1251 one line at a time. A line ends at CR LF, at CR alone or at LF
// alone; the line end is not part of the line and a final line end starts no further line. A UTF-8
// byte-order mark at the start of the file is skipped. The file is read whole when the reader is
// made and closed at once, so no handle outlives a failure.
class TextLineReader {
 public:
  explicit TextLineReader(std::u16string_view path);  // throws FileError
  // The next line into `line`; false at the end of the file.
  bool Next(std::u16string& line);

 private:
  void SkipByteOrderMark();
  std::string bytes_;
  std::size_t pos_ = 0;
};

// Creates (or truncates) a file and writes bytes to it. Close() reports a failed flush; the
// destructor closes quietly.
class BinaryFileWriter {
 public:
  explicit BinaryFileWriter(std::u16string_view path);  // throws FileError
  void Write(std::span<const std::uint8_t> bytes);      // throws FileError
  void WriteZeros(std::size_t count);                   // throws FileError
  // Writes what is buffered and closes; without it, bytes still buffered are dropped.
  void Close();  // throws FileError

 private:
  void Flush();  // throws FileError

  FileHandle file_;
  // Statements arrive a few bytes at a time: they are gathered here and written in large pieces.
  std::vector<std::uint8_t> buffer_;
};

}  // namespace platform
