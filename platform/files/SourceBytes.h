#pragma once
// The bytes of a source text as the compiler reads them: a string of their own (a text handed
// over, a file read), or the pages of a large text file mapped privately, so that the file is
// neither copied nor zeroed first.
#include <cstddef>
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

  std::string_view View() const { return base_ ? mapped_ : std::string_view(owned_); }
  operator std::string_view() const { return View(); }  // NOLINT: read as a text
  bool empty() const { return View().empty(); }
  // Whether the bytes are a file's mapped pages.
  bool Mapped() const { return base_ != nullptr; }
  // Tells that the bytes before `upTo` (of View) will not be read again soon. A mapping lets
  // their whole pages go from memory, unless the reading wrote them: they are the file's own,
  // unchanged under the lease, and come back from it if they are read again. A large file is
  // then never held whole while its compile's memory grows.
  void Release(std::size_t upTo) noexcept;

  // Below this a file is read: a read is as quick, and needs no lease.
  static constexpr std::size_t kMappedFrom = 64 * 1024;

 private:
  void Unmap() noexcept;
  // Makes the lone CRs of the mapping LFs, as NormaliseLineEnds does. Needs the descriptor.
  void MakeMappedReturnsFeeds() noexcept;
  // The text file open at `fd`, read.
  static SourceBytes ReadTextOf(Descriptor fd, std::u16string_view path);

  std::string owned_;
  // A mapping: its pages, its length, the bytes it gives, and the descriptor holding the lease.
  void* base_ = nullptr;
  std::size_t length_ = 0;
  std::string_view mapped_;
  std::size_t unwritten_ = 0;  // of the mapping, from its start: the pages that Release may let go
  Descriptor file_;
};

}  // namespace platform
