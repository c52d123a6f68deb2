#pragma once
// The registry of classes and type libraries, kept in a text file. Keys are paths whose parts are
// separated by '\' and compared without regard to case; each key holds one string, and what
// elsewhere is a named value of a key is a key of its own below it. One line per key,
// "KEY=VALUE", in UTF-8.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Text.h"
#include "platform/com/Types.h"

namespace com {

// $COM_REGISTRY when set, else $XDG_CONFIG_HOME/com/registry, else ~/.config/com/registry.
std::string RegistryFile();

// A snapshot of the registry file, changed in memory and written back whole.
class Registry {
 public:
  // A missing file is an empty registry; REGDB_E_READREGDB when the file cannot be read.
  static HRESULT Load(Registry& registry);
  // Writes a temporary file beside the registry file and renames it over that file, so that a
  // reader sees either the old registry or the new one. REGDB_E_WRITEREGDB on failure.
  HRESULT Save() const;

  std::optional<std::u16string> Get(std::u16string_view key) const;
  // E_INVALIDARG for a key that is empty, has an empty part or holds '=', and for a key or value
  // that holds a line break or NUL: neither could be read back.
  HRESULT Set(std::u16string_view key, std::u16string_view value);
  // Removes the key and every key below it.
  void RemoveTree(std::u16string_view key);
  // Whether the key or any key below it exists.
  bool HasTree(std::u16string_view key) const;
  // Every key with its value, in key order.
  const std::map<std::u16string, std::u16string, NameLess>& Entries() const { return entries_; }

 private:
  std::string file_;
  std::map<std::u16string, std::u16string, NameLess> entries_;
};

// "KEY\PART".
std::u16string SubKey(std::u16string_view key, std::u16string_view part);

// Where things are recorded.
std::u16string ClassKey(const CLSID& clsid);        // CLSID\{...}
std::u16string ClassServerKey(const CLSID& clsid);  // CLSID\{...}\InprocServer32
std::u16string InterfaceKey(const IID& iid);        // Interface\{...}
std::u16string TypeLibKey(const GUID& libid);       // TypeLib\{...}
// TypeLib\{...}\MAJOR.MINOR, the version in hexadecimal digits.
std::u16string TypeLibVersionKey(const GUID& libid, WORD major, WORD minor);
// TypeLib\{...}\MAJOR.MINOR\0\win64 (or win32), the file that holds the library.
std::u16string TypeLibFileKey(const GUID& libid, WORD major, WORD minor);

}  // namespace com
