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

// A whole Windows-1251 text file as the compiler reads it: its bytes, each line ending with CR LF
// (a line of the file ends at CR LF, CR or LF, and a last line without an end gets one), a UTF-8
// byte-order mark at its start skipped.
std::string NormaliseLineEnds(std::string_view bytes);

// The same bytes as characters.
std::u16string Decode1251Lines(std::string_view bytes);

// NormaliseLineEnds for a file that arrives in pieces (read a piece at a time, say): the pieces may
// be cut anywhere, inside the byte-order mark or between a CR and its LF as well.
class LineEndNormaliser {
 public:
  // The text is made room for once, for `expectedBytes` bytes (it grows when more come).
  explicit LineEndNormaliser(std::size_t expectedBytes = 0);
  void Add(std::string_view bytes);
  // The text of all the pieces; the normaliser is left empty.
  std::string Finish();

 private:
  void Copy(std::string_view bytes);

  std::string text_;
  std::size_t markBytes_ = 0;  // how much of a byte-order mark the file has started with so far
  bool pastMark_ = false;      // the file has shown whether it starts with the mark
  bool afterCr_ = false;       // the last byte decoded was a CR (a LF right behind it is its pair)
  bool lineOpen_ = false;      // the last byte decoded was no line end
};

// The bytes that the compiler reads for a text handed over as characters: each character's
// Windows-1251 byte. When the text holds a character that the code page has not (or U+0098, which
// reads back from the byte 98h), every such character becomes four bytes instead, 98h and three
// of 80h..BFh that carry its code, and `escaped` is set: the bytes then read back as the same
// characters, and no such character can be taken for a blank, comma, quote or line end.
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
