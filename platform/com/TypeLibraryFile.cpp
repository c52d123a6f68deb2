// Type libraries read from files: a server's section, or a file that holds only the text.
#include <elf.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/com/Api.h"
#include "platform/com/Guarded.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/com/TypeLibrary.h"

namespace com {
namespace {

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFF
using ElfHeader = Elf64_Ehdr;
using SectionHeader = Elf64_Shdr;
// Finds the text of a type library and passes it to CreateTypeLibFromText. LoadTypeLib looks at
// the first bytes of a file: an ELF file yields its named section through ReadFileSection, another
// file is taken as text in full. LoadRegTypeLib gets the path from the registry and then goes the
// same way. ReadFileSection holds the section offsets and sizes it finds in the file against the
// file's length before it reads the bytes they describe.
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using SectionHeader = Elf32_Shdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

template <typename T>
bool ReadAt(std::ifstream& in, std::uint64_t offset, T& value) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return static_cast<bool>(in);
}

bool ReadBytes(std::ifstream& in, std::uint64_t offset, std::uint64_t size, std::string& bytes) {
  // Memory for size bytes is taken before reading, so a caller must first hold size against the
  // file's length, as fits does.
  bytes.resize(size);
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return static_cast<bool>(in);
}

bool IsElf(std::string_view head) {
  return head.substr(0, SELFMAG) == std::string_view(ELFMAG);
}

}  // namespace

std::optional<std::string> ReadFileSection(const std::string& file, std::string_view section) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto length = static_cast<std::uint64_t>(in.tellg());
  ElfHeader header;
  if (!ReadAt(in, 0, header)) return std::nullopt;
  const std::string_view ident(reinterpret_cast<const char*>(header.e_ident), EI_NIDENT);
  // The header is read straight into a native struct, so word size and byte order must be those of
  // this machine before its wider fields mean anything.
  const bool native = header.e_ident[EI_CLASS] == kElfClass &&
                      header.e_ident[EI_DATA] ==
                          (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB);
  if (!IsElf(ident) || !native || header.e_shentsize != sizeof(SectionHeader)) return std::nullopt;

  // Very many sections put their count and the index of the names into section 0.
  SectionHeader first;
  if (header.e_shoff == 0 || !ReadAt(in, header.e_shoff, first)) return std::nullopt;
  const std::uint64_t count = header.e_shnum ? header.e_shnum : first.sh_size;
  const std::uint64_t names = header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
  // Reading section 0 has shown that e_shoff lies within the file, so the subtraction can't wrap,
  // and dividing keeps a huge count from overflowing. With 64-byte headers and 640 bytes left, a
  // count of 11 is refused.
  if (count > (length - header.e_shoff) / sizeof(SectionHeader) || names >= count) {
    return std::nullopt;
  }
  const auto sectionAt = [&](std::uint64_t index, SectionHeader& out) {
    return ReadAt(in, header.e_shoff + index * sizeof(SectionHeader), out);
  };
  const auto fits = [&](const SectionHeader& s) {
    // NOBITS sections occupy no bytes in the file. The offset is compared first so that length -
    // sh_offset can't wrap.
    return s.sh_type != SHT_NOBITS && s.sh_offset <= length && s.sh_size <= length - s.sh_offset;
  };
  SectionHeader nameTable;
  std::string nameBytes;
  if (!sectionAt(names, nameTable) || !fits(nameTable) ||
      !ReadBytes(in, nameTable.sh_offset, nameTable.sh_size, nameBytes)) {
    return std::nullopt;
  }
  for (std::uint64_t i = 1; i < count; ++i) {
    SectionHeader candidate;
    if (!sectionAt(i, candidate)) return std::nullopt;
    // The name must start inside the table; the string's own terminator ends it if the table lacks
    // one.
    if (candidate.sh_name >= nameBytes.size()) continue;
    const std::string_view name = nameBytes.c_str() + candidate.sh_name;
    if (name != section) continue;
    std::string bytes;
    if (!fits(candidate) || !ReadBytes(in, candidate.sh_offset, candidate.sh_size, bytes)) {
      return std::nullopt;
    }
    return bytes;
  }
  return std::nullopt;
}

}  // namespace com

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
  if (!szFile || !pptlib) return E_POINTER;
  *pptlib = nullptr;
  return com::Guarded([&] {
    const std::string file = com::ToUtf8(szFile);
    std::ifstream in(file, std::ios::binary);
    if (!in) return TYPE_E_CANTLOADLIBRARY;
    std::string head(SELFMAG, '\0');
    in.read(head.data(), SELFMAG);
    // A file shorter than the magic gives fewer bytes, and the unread rest of head must not become
    // part of the text.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (com::IsElf(head)) {
      const auto section = com::ReadFileSection(file, COM_TYPE_LIBRARY_SECTION);
      if (!section) return TYPE_E_CANTLOADLIBRARY;
      return com::CreateTypeLibFromText(*section, pptlib);
    }
    // The bytes read for the test are gone from the stream, so they are put back in front.
    const std::string text = head + std::string{std::istreambuf_iterator<char>(in), {}};
    return com::CreateTypeLibFromText(text, pptlib);
  });
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID, ITypeLib** pptlib) {
  if (!pptlib) return E_POINTER;
  *pptlib = nullptr;
  return com::Guarded([&] {
    com::Registry registry;
    if (FAILED(com::Registry::Load(registry))) return TYPE_E_REGISTRYACCESS;
    const auto file = registry.Get(com::TypeLibFileKey(rguid, wVerMajor, wVerMinor));
    if (!file) return TYPE_E_LIBNOTREGISTERED;
    return LoadTypeLib(file->c_str(), pptlib);
  });
}
