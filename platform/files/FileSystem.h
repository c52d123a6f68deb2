#pragma once
// The file services that the compiler relies on: the file tests, and reading a file whole or as
// Windows-1251 text. Paths are UTF-16 and reach the system as UTF-8; a relative path is left to
// the system to find from the current directory, whatever that directory is called.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A file that cannot be opened, read, created, written or deleted. The text names the file and
// the system's reason ("cannot write out.com: No space left on device").
struct FileError : std::runtime_error {
  enum class Action { Read, Write };
  explicit FileError(const std::string& text, Action action = Action::Read)
      : std::runtime_error(text), action(action) {}
  Action action;
};

// A file that holds more than kMaxFileBytes.
struct FileTooLarge : FileError {
  using FileError::FileError;
};

// The most that is read of any one file. A program that the 16-bit limits allow is far smaller; a
// file that grows while it is read, or never ends, stops here.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// The path as the system takes it. Throws FileError for a path that has none that is faithful: a
// lone surrogate (it would become U+FFFD and name another file) or a NUL.
std::string NativePath(std::u16string_view path);

// "cannot ACTION PATH: REASON", with the system's text for the error number.
std::string Describe(std::string_view action, std::string_view path, int error);

// The whole content of a file, at most kMaxFileBytes; throws FileError (FileTooLarge past that).
std::string ReadFileBytes(std::u16string_view path);

// The same of an open descriptor, such as standard input; `name` is what messages call it.
std::string ReadDescriptorBytes(int descriptor, std::string_view name);

// True for an existing regular file (or a link to one); false for anything else. Never throws.
bool IsRegularFile(std::u16string_view path) noexcept;

// The size that a regular file (or a link to one) states (0 when it states none); null for
// anything else. Never throws.
std::optional<std::uint64_t> RegularFileSize(std::u16string_view path) noexcept;

// True when both paths name one existing file, however they are spelt (links followed); false
// otherwise, and for a path that names nothing. Never throws.
bool IsSameFile(std::u16string_view first, std::u16string_view second) noexcept;
// The same for two paths that both name a file; nothing when either names none (or cannot be
// looked at), which only their resolved paths can tell about. Never throws.
std::optional<bool> SameExistingFile(std::u16string_view first,
                                     std::u16string_view second) noexcept;

// The path made absolute (from the current directory), with the links and dots of its leading part
// that exists resolved, and the dots of the rest taken away as written: two spellings of one file
// give one text, whether the file is there yet or not. Empty when the system cannot tell (a folder
// that may not be searched, say). Never throws.
std::string ResolvedPath(std::u16string_view path) noexcept;

// True when `path` names the file that the descriptor has open (standard input redirected from
// it, say). Never throws.
bool IsOpenFile(int descriptor, std::u16string_view path) noexcept;

// Deletes the file at `path` when it is a regular file itself; a link, device, FIFO or folder is
// left as it is. Throws FileError when such a file is there and cannot be removed.
void DeleteRegularFile(std::u16string_view path);

// The lines of a Windows-1251 text file's bytes, one at a time. A line ends at CR LF, at CR alone
// or at LF alone; the line end is not part of the line and a final line end starts no further
// line. A UTF-8 byte-order mark at the start is skipped. The lines view the bytes.
class TextLines {
 public:
  explicit TextLines(std::string_view bytes);
  // The next line; false at the end of the bytes.
  bool Next(std::string_view& line);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace platform
