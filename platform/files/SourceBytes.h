#pragma once
// The bytes of a source text as the compiler reads them: a string of their own (a text handed
// over, a file read), or a large text file mapped privately, which the compile reads a piece at a
// time and the messages and the listing read again.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/Descriptor.h"

namespace platform {

class SourceBytes {
 public:
  SourceBytes() = default;
  // Bytes of their own.
  SourceBytes(std::string bytes) : owned_(std::move(bytes)) {}  // NOLINT: a text's bytes
  SourceBytes(SourceBytes&& other) noexcept { *this = std::move(other); }
  SourceBytes& operator=(SourceBytes&& other) noexcept;
  ~SourceBytes() { Unmap(); }

  // How a file is read: copied into bytes of their own, or mapped where that is allowed.
  enum class Reading { Copy, MapWhereLeased };

  // A whole Windows-1251 text file as NormaliseLineEnds makes it, at most kMaxFileBytes; throws
  // FileError (FileTooLarge past that) as ReadFileBytes does. With MapWhereLeased, a regular file
  // of kMappedFrom bytes or more is mapped when the process ignores SIGIO and the system grants a
  // read lease on it: while the bytes live, a process that opens the file to write it or cuts it
  // waits (the lease's break is signalled with SIGIO, which must not end the process). Mapped
  // bytes never change under the compile, and a file cut short cannot fault its reader: the system
  // ends a lease only when its holder has kept a writer waiting for lease-break-time (45 s by
  // default), and a compile takes milliseconds. Any other file is read.
  static SourceBytes ReadTextFile(std::u16string_view path, Reading reading);

  // The bytes, every lone CR of a mapping made a LF (see ReadPiece).
  std::string_view View() const {
    if (base_ && decided_ < mapped_.size()) DecideRest();
    return base_ ? mapped_ : std::string_view(owned_);
  }
  operator std::string_view() const { return View(); }  // NOLINT: read as a text
  bool empty() const { return size() == 0; }
  // The size of View(), without reading the bytes.
  std::size_t size() const { return base_ ? mapped_.size() : owned_.size(); }
  // Whether the bytes are a file's mapped pages.
  bool Mapped() const { return base_ != nullptr; }

  // A piece of View(), for a reading from its start to its end: the pieces, in order, are View().
  // Every piece but the last ends with a LF.
  struct Piece {
    std::string_view bytes;
    bool last = true;
  };
  // The next piece; after the last, an empty one. Bytes of their own are one piece. A mapping is
  // read from its file a piece of whole lines at a time (kPieceBytes, more for a longer line)
  // into a buffer of the reader's, where its lone CRs are made LFs (and in the mapping too):
  // the reading never touches the mapping's pages, so that a large file is never held whole,
  // and it is read once. A piece lives until the next is asked for.
  Piece ReadPiece();
  // Ends the reading of the pieces: the buffer goes, and its room serves what comes next. The
  // next piece is then the first again.
  void EndReading() noexcept;

  // Below this a file is read: a read is as quick, and needs no lease.
  static constexpr std::size_t kMappedFrom = 64 * 1024;
  // What a mapping's pieces are read in, unless a line is longer. Small enough that the buffer
  // stays among the few pages and cache lines that the passes keep using: with 64 KB pieces a
  // 7,500-line compile took 6% longer, and a 30,000-line one 2-3%.
  static constexpr std::size_t kPieceBytes = 32 * 1024;

 private:
  void Unmap() noexcept;
  // Where View() begins in the mapping (past a byte-order mark), and its bytes there to write:
  // the mapping is private and writable.
  std::size_t MarkSize() const {
    return static_cast<std::size_t>(mapped_.data() - static_cast<const char*>(base_));
  }
  char* MappedBytes() const { return static_cast<char*>(base_) + MarkSize(); }
  // Makes the lone CRs of the mapping from decided_ on LFs, as NormaliseLineEnds does.
  void DecideRest() const noexcept;
  // Reads View()'s bytes from `at` into `out` from the file; the LF put behind a last line that
  // has none, which only the mapping holds, is written as it is. The count read; 0 on an error.
  std::size_t ReadMapped(std::size_t at, std::span<char> out) const noexcept;
  // The text file open at `fd`, read.
  static SourceBytes ReadTextOf(Descriptor fd, std::u16string_view path);

  std::string owned_;
  bool given_ = false;  // the one piece of bytes of their own
  // A mapping: its pages, its length, the bytes it gives, and the descriptor holding the lease.
  void* base_ = nullptr;
  std::size_t length_ = 0;
  std::string_view mapped_;
  Descriptor file_;
  // Of View(): the bytes before it hold no lone CR any more.
  mutable std::size_t decided_ = 0;
  // The reading of the pieces: the buffer, the bytes of View() that it holds from its start
  // (those from `held_` on come after the piece given last, those before `scanned_` hold no lone
  // CR), and where in View() the next bytes to be read begin.
  std::string buffer_;
  std::size_t filled_ = 0;
  std::size_t scanned_ = 0;
  std::size_t held_ = 0;
  std::size_t next_ = 0;
};

}  // namespace platform
