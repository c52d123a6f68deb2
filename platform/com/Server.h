#pragma once
// In-process server files: registering one from the type library it carries, finding a module's
// own file, and calling an entry point of a server file.
#include <string>
#include <string_view>

#include "platform/com/Types.h"

namespace com {

// What DllRegisterServer of a server does: reads the type library from the server's file and, in
// one write of the registry, records the library and its automation interfaces as
// RegisterTypeLib does, and each creatable class: CLSID\{...} with InprocServer32 (the file),
// ProgID (LIBRARY.CLASS), TypeLib and Version, and the ProgID with its CLSID.
// SELFREG_E_TYPELIB when the file carries no readable type library, SELFREG_E_CLASS when the
// registry cannot be read or written.
HRESULT RegisterServer(std::u16string_view file);
// Removes what RegisterServer records; a class that is not registered is no failure.
HRESULT UnregisterServer(std::u16string_view file);

// The absolute path of the file (a server or the program) whose code or data holds `address`;
// empty when there is none.
std::u16string ModuleFile(const void* address);

struct EntryCall {
  enum class Outcome { Called, NotLoaded, NoEntry };
  Outcome outcome = Outcome::NotLoaded;
  HRESULT result = E_FAIL;  // what the entry point returned, when it was called
  std::string problem;      // why the file could not be loaded
};
// Loads the file, calls the entry point `entry` (one that takes nothing and returns a status,
// such as DllRegisterServer) and lets the file go again.
EntryCall CallServerEntry(const std::string& file, const char* entry);

// "0x80040154 REGDB_E_CLASSNOTREG", or the number alone for a status without a name here.
std::string DescribeStatus(HRESULT hr);

}  // namespace com
