#pragma once
// Type libraries: a description in text, read from a type library file or from the section of a
// server's file that holds it, and handed out through ITypeLib and ITypeInfo.
//
// The text has one declaration to a line; words are separated by blanks, '#' starts a comment:
//
//   library NAME MAJOR.MINOR {GUID}
//   interface NAME {GUID} BASE FLAG...        BASE IUnknown or IDispatch; FLAG dual, hidden,
//                                             oleautomation, nonextensible
//   method NAME DISPID PARAMETER...           members of the interface above, in slot order
//   propget NAME DISPID PARAMETER...
//   propput NAME DISPID PARAMETER...
//   coclass NAME {GUID} FLAG...               FLAG creatable, hidden
//   implements INTERFACE [default]            interfaces of the class above
//
// A PARAMETER is three words: its directions joined by commas (in, out, retval, optional), its
// type (BSTR, long, short, double, VARIANT_BOOL, VARIANT, with a '*' for a pointer) and its name.
// Every member returns HRESULT.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Interfaces.h"

// Places a constant in the section of the server's file that LoadTypeLib reads. The section is
// loaded with the server too, so the server reads the same bytes from memory.
#define COM_TYPE_LIBRARY_SECTION ".comtypelib"
#define COM_EMBEDDED_TYPE_LIBRARY __attribute__((section(COM_TYPE_LIBRARY_SECTION), used))

namespace com {

struct ParameterDescription {
  std::u16string Name;
  VARTYPE Type = VT_EMPTY;
  bool Pointer = false;
  USHORT Flags = PARAMFLAG_NONE;
};

struct FunctionDescription {
  std::u16string Name;
  MEMBERID Id = 0;
  INVOKEKIND Kind = INVOKE_FUNC;
  std::vector<ParameterDescription> Parameters;
};

struct ImplementedInterface {
  std::size_t Type = 0;  // index among the library's types
  bool Default = false;
};

struct TypeDescription {
  TYPEKIND Kind = TKIND_INTERFACE;
  GUID Guid{};
  std::u16string Name;
  WORD Flags = 0;
  WORD BaseSlots = 0;  // slots of the base interface, before the first member's
  std::vector<FunctionDescription> Functions;
  std::vector<ImplementedInterface> Implemented;  // of a class
};

struct LibraryDescription {
  std::u16string Name;
  GUID Guid{};
  WORD Major = 0;
  WORD Minor = 0;
  std::vector<TypeDescription> Types;
};

// The description in a text, or the problem with the text ("line 3: unknown type 'int'").
struct ParsedLibrary {
  std::optional<LibraryDescription> Library;
  std::string Problem;
};
ParsedLibrary ParseTypeLibrary(std::string_view text);

HRESULT CreateTypeLib(LibraryDescription description, ITypeLib** library);
// Parses and creates; TYPE_E_UNSUPFORMAT for a text that is no valid description.
HRESULT CreateTypeLibFromText(std::string_view text, ITypeLib** library);

// The bytes of a named section of an ELF file (a server or a program), or nothing when the file
// cannot be read, is no ELF file of this machine's kind or has no such section.
std::optional<std::string> ReadFileSection(const std::string& file, std::string_view section);

}  // namespace com
