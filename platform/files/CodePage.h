#pragma once
// Text conversions: the single-byte code page (Windows-1251) that include files and character
// literals use, and UTF-8 for file names and the terminal.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The character that a Windows-1251 byte stands for. The one undefined byte, 98h, reads as U+0098,
// so that every byte of a file comes back as itself.
char16_t CharFrom1251(std::uint8_t byte);

// The Windows-1251 code of a character, or nothing when the code page has no such character.
std::optional<std::uint8_t> CharTo1251(char16_t ch);

std::u16string Decode1251(std::string_view bytes);

// A whole Windows-1251 text file made the bytes that the compiler reads, in place: a UTF-8
// byte-order mark at its start dropped, a CR that no LF follows made a LF, and a LF put behind a
// last line that has no line end. A line then ends at a LF, or at a CR LF pair.
void NormaliseLineEnds(std::string& bytes);
// Its two steps for bytes that are not a string of their own: the size of the byte-order mark
// that starts them (0 for none), and each CR that no LF follows made a LF.
std::size_t ByteOrderMarkSize(std::string_view bytes);
void MakeLoneReturnsFeeds(std::span<char> bytes);

// The file's characters as one text whose lines each end with CR LF: a line of the file ends at
// CR LF, CR or LF, and a UTF-8 byte-order mark at its start is skipped.
std::u16string Decode1251Lines(std::string_view bytes);

// The bytes that the compiler reads for a text handed over as characters, whose lines end at
// CR LF: each character's Windows-1251 byte. A character that the code page has not, U+0098
// (which reads back from the byte 98h), and a CR or LF that is no part of a CR LF pair, becomes
// four bytes instead, 98h and three of 80h..BFh that carry its code, and `escaped` is set: the
// bytes then read back as the same characters, and no such character can be taken for a line end,
// blank, comma or quote.
std::string EncodeSourceText(std::u16string_view text, bool& escaped);

// The characters of such bytes; with `escaped` clear, every byte is one character.
std::u16string DecodeSourceBytes(std::string_view bytes, bool escaped);

// How many bytes the character at the start of `bytes` takes (1, or 4 for an escaped one), and
// the character.
struct SourceChar {
  char16_t ch = 0;
  std::size_t length = 0;
};
SourceChar ReadSourceChar(std::string_view bytes, bool escaped);

// UTF-8 <-> UTF-16. A malformed UTF-8 sequence becomes one U+FFFD, an unpaired surrogate too.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace platform
