#pragma once
// Writing an output file all at once: the path holds either the new bytes or what it held before,
// never a part of them.
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Writes `bytes` as the whole content of the file at `path`. Throws FileError (Action::Write)
// naming the path and the system's reason.
//
// - Nothing there, or a regular file: the bytes go to a temporary file beside it, which is renamed
//   over the path once it is complete, and removed on any failure (the old file then stays as it
//   was). The new file keeps the permissions of the one it replaces (setuid and setgid dropped)
//   and its owner as far as this user may give a file away; a file that is new gets rw-rw-rw-
//   less the umask, as any file that is created.
// - A symbolic link, a device or a FIFO: written through (opened and truncated), never replaced or
//   removed; a regular file written through a link is left empty when the write fails.
// - A folder is refused.
void WriteWholeFile(std::u16string_view path, std::span<const std::uint8_t> bytes);
void WriteWholeFile(std::u16string_view path, std::string_view bytes);

}  // namespace platform
