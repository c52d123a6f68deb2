#include "platform/com/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/com/RegistryFile.h"

namespace com {
namespace {

using EntryMap = std::map<std::u16string, std::u16string, NameLess>;

// The first line of every registry file: what tells a registry from another file.
constexpr std::string_view kHeader =
    "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a line.";

bool HoldsLineBreak(std::u16string_view text) {
  return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

bool ValidKey(std::u16string_view key) {
  if (key.empty() || key.front() == u'#' || HoldsLineBreak(key)) return false;
  if (key.find(u'=') != std::u16string_view::npos) return false;
  if (key.front() == u'\\' || key.back() == u'\\') return false;
  return key.find(u"\\\\") == std::u16string_view::npos;
}

// Whether `key` is `tree` or lies below it.
bool InTree(std::u16string_view key, std::u16string_view tree) {
  if (key.size() < tree.size() || !SameName(key.substr(0, tree.size()), tree)) return false;
  return key.size() == tree.size() || key[tree.size()] == u'\\';
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

// Folders of machine-wide configuration, the first one most important. Only absolute ones count.
std::vector<std::string> ConfigFolders() {
  std::vector<std::string> folders;
  const char* list = std::getenv("XDG_CONFIG_DIRS");
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    if (rest.front() == '/') folders.emplace_back(rest.substr(0, colon));
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  if (folders.empty()) folders.emplace_back("/etc/xdg");
  return folders;
}

std::string NotARegistry(int line, const char* what) {
  return "is not a registry file: line " + std::to_string(line) + " " + what;
}

bool Blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The keys of a registry file's text, a later line of a key winning over an earlier one.
std::optional<std::string> ParseRegistry(std::string_view bytes, EntryMap& entries) {
  int number = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (++number == 1) {
      if (line != kHeader) return "is not a registry file: its first line is not the header";
      continue;
    }
    const std::u16string text = FromUtf8(line);
    if (ToUtf8(text) != line) return NotARegistry(number, "is not UTF-8");
    if (Blank(line) || line.front() == '#') continue;
    const std::size_t equals = text.find(u'=');
    if (equals == std::u16string::npos || !ValidKey(std::u16string_view(text).substr(0, equals))) {
      return NotARegistry(number, "is neither KEY=VALUE, a comment nor blank");
    }
    entries.insert_or_assign(text.substr(0, equals), text.substr(equals + 1));
  }
  return std::nullopt;
}

std::optional<std::string> ReadRegistry(const std::string& file, EntryMap& entries) {
  std::optional<std::string> bytes;
  if (auto problem = ReadRegistryBytes(file, bytes)) return problem;
  return bytes ? ParseRegistry(*bytes, entries) : std::nullopt;
}

}  // namespace

std::string RegistryFile() {
  if (const char* file = std::getenv("COM_REGISTRY"); file && *file) return file;
  // XDG_CONFIG_HOME counts only as an absolute path.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return std::string(config) + "/com/registry";
  }
  return HomeFolder() + "/.config/com/registry";
}

std::string MachineRegistryFile() {
  return ConfigFolders().front() + "/com/registry";
}

std::vector<std::string> RegistryLayers() {
  std::vector<std::string> layers = {RegistryFile()};
  if (const char* file = std::getenv("COM_REGISTRY"); file && *file) return layers;
  for (const std::string& folder : ConfigFolders()) layers.push_back(folder + "/com/registry");
  return layers;
}

std::optional<std::string> RegistryFileProblem(const std::string& file) {
  EntryMap ignored;
  return ReadRegistry(file, ignored);
}

std::u16string SubKey(std::u16string_view key, std::u16string_view part) {
  std::u16string joined(key);
  joined += u'\\';
  joined += part;
  return joined;
}

std::u16string ClassKey(const CLSID& clsid) {
  return SubKey(u"CLSID", FormatGuid(clsid));
}
std::u16string ClassServerKey(const CLSID& clsid) {
  return SubKey(ClassKey(clsid), u"InprocServer32");
}
std::u16string InterfaceKey(const IID& iid) {
  return SubKey(u"Interface", FormatGuid(iid));
}
std::u16string TypeLibKey(const GUID& libid) {
  return SubKey(u"TypeLib", FormatGuid(libid));
}

std::u16string TypeLibVersionKey(const GUID& libid, WORD major, WORD minor) {
  char version[16];
  std::snprintf(version, sizeof version, "%x.%x", major, minor);
  return SubKey(TypeLibKey(libid), FromUtf8(version));
}

std::u16string TypeLibFileKey(const GUID& libid, WORD major, WORD minor) {
  return SubKey(TypeLibVersionKey(libid, major, minor),
                sizeof(void*) == 8 ? u"0\\win64" : u"0\\win32");
}

HRESULT Registry::Load(Registry& registry) {
  registry.entries_.clear();
  for (const std::string& file : RegistryLayers()) {
    EntryMap layer;
    if (ReadRegistry(file, layer)) {
      registry.entries_.clear();
      return REGDB_E_READREGDB;
    }
    // Keys already read, from a layer that comes first, stay as they are.
    registry.entries_.merge(layer);
  }
  return S_OK;
}

HRESULT Registry::Change(const std::function<HRESULT(Registry&)>& change) {
  const std::string file = RegistryFile();
  RegistryTarget target;
  // A file that is no registry is refused before anything, a lock file too, is made beside it.
  Registry scratch;
  if (FindRegistryTarget(file, target) || ReadRegistry(target.file, scratch.entries_)) {
    return REGDB_E_READREGDB;
  }
  if (!target.exists) {
    // Nothing is made, not even a folder, for a change that leaves an absent registry empty.
    if (HRESULT hr = change(scratch); FAILED(hr) || scratch.entries_.empty()) return hr;
  }
  RegistryLock lock;
  if (lock.Take(target)) return REGDB_E_WRITEREGDB;
  // The file as the last change left it, where the path still leads where it was locked.
  RegistryTarget locked;
  if (FindRegistryTarget(file, locked)) return REGDB_E_READREGDB;
  if (locked.file != target.file) return REGDB_E_WRITEREGDB;
  Registry registry;
  if (ReadRegistry(locked.file, registry.entries_)) return REGDB_E_READREGDB;
  const EntryMap before = registry.entries_;
  const HRESULT hr = change(registry);
  if (FAILED(hr) || registry.entries_ == before) return hr;
  const std::string text = registry.Text();
  // A registry that no reader would take is not written.
  if (text.size() > kRegistryLimit) return REGDB_E_WRITEREGDB;
  if (HRESULT written = ReplaceRegistryFile(locked, text); FAILED(written)) return written;
  return hr;
}

std::string Registry::Text() const {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, value] : entries_) text += ToUtf8(key) + "=" + ToUtf8(value) + "\n";
  return text;
}

std::optional<std::u16string> Registry::Get(std::u16string_view key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

HRESULT Registry::Set(std::u16string_view key, std::u16string_view value) {
  if (!ValidKey(key) || HoldsLineBreak(value)) return E_INVALIDARG;
  // A key keeps the spelling it was first written with, as keys are compared without case.
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second = value;
  } else {
    entries_.emplace(key, value);
  }
  return S_OK;
}

void Registry::RemoveTree(std::u16string_view key) {
  std::erase_if(entries_, [&](const auto& entry) { return InTree(entry.first, key); });
}

bool Registry::HasTree(std::u16string_view key) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& entry) { return InTree(entry.first, key); });
}

}  // namespace com
