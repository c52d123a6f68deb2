#pragma once
// The registry of classes and type libraries, kept in text files. Keys are paths whose parts are
// separated by '\' and compared without regard to case; each key holds one string, and what
// elsewhere is a named value of a key is a key of its own below it. One line per key,
// "KEY=VALUE", in UTF-8.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Text.h"
#include "platform/com/Types.h"

namespace com {

// Where the registry is. $COM_REGISTRY, when set, is the one registry read and changed. Otherwise
// lookups read the user's registry over the machine-wide ones, com/registry in each folder of
// $XDG_CONFIG_DIRS (/etc/xdg when it names none): the first file that holds a key gives its
// value. Registration changes the user's registry.

// $COM_REGISTRY when set, else $XDG_CONFIG_HOME/com/registry, else ~/.config/com/registry.
std::string RegistryFile();
// com/registry in the first folder of $XDG_CONFIG_DIRS, else /etc/xdg/com/registry.
std::string MachineRegistryFile();
// The files that lookups read, the one whose keys win first.
std::vector<std::string> RegistryLayers();

// Why `file` cannot be used as a registry, said after its path ("is a folder", "is not a
// registry file: ..."), or nothing when it is a registry file or absent.
std::optional<std::string> RegistryFileProblem(const std::string& file);

// A snapshot of the registry, read whole. A registry file holds the header line and then lines
// that are "KEY=VALUE", comments ("#...") or blank, in UTF-8, at most 1 MiB; anything else is not
// a registry and is neither read nor written.
class Registry {
 public:
  // Reads every layer. A missing file is an empty layer; REGDB_E_READREGDB when a layer is not
  // a registry file or cannot be read.
  static HRESULT Load(Registry& registry);
  // Changes the registry that registration changes, as one step against every other change:
  // under the lock of the file, reads it alone, lets `change` edit it and, when that succeeds
  // and changed something, writes a temporary file beside it and renames it over it (through a
  // symbolic link, the link's target), so that a reader sees either the old registry or the new
  // one. A change that changes nothing makes no file. REGDB_E_READREGDB when the file is refused
  // or cannot be read, REGDB_E_WRITEREGDB when it cannot be written, else what `change` returned.
  static HRESULT Change(const std::function<HRESULT(Registry&)>& change);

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
  std::string Text() const;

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
