#pragma once
// Text conversions: the single-byte code page (Windows-1251) that include files and character
// literals use, and UTF-8 for file names and the terminal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The character that a Windows-1251 byte stands for. The one undefined byte, 98h, reads as U+0098,
// so that every byte of a file comes back as itself.
char16_t CharFrom1251(std::uint8_t byte);

// The Windows-1251 code of a character, or nothing when the code page has no such character.
std::optional<std::uint8_t> CharTo1251(char16_t ch);

std::u16string Decode1251(std::string_view bytes);

// A whole Windows-1251 text file as one text whose lines each end with CR LF: a line of the file
// ends at CR LF, CR or LF, and a UTF-8 byte-order mark at its start is skipped.
std::u16string Decode1251Lines(std::string_view bytes);

// UTF-8 <-> UTF-16. A malformed UTF-8 sequence becomes one U+FFFD, an unpaired surrogate too.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace platform
