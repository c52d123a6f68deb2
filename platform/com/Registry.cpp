#include "platform/com/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace com {
namespace {

constexpr std::string_view kHeader =
    "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a line.\n";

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

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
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
  registry.file_ = RegistryFile();
  registry.entries_.clear();
  std::ifstream in(registry.file_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    return std::filesystem::exists(registry.file_, ec) || ec ? REGDB_E_READREGDB : S_OK;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return REGDB_E_READREGDB;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::u16string line = FromUtf8(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    const std::size_t equals = line.find(u'=');
    // Lines that no Save could have written (comments among them) carry no key.
    if (equals == std::u16string::npos || !ValidKey(std::u16string_view(line).substr(0, equals))) {
      continue;
    }
    registry.entries_.insert_or_assign(line.substr(0, equals), line.substr(equals + 1));
  }
  return S_OK;
}

HRESULT Registry::Save() const {
  std::string text(kHeader);
  for (const auto& [key, value] : entries_) text += ToUtf8(key) + "=" + ToUtf8(value) + "\n";

  const std::filesystem::path file(file_);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string temporary = file_ + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return REGDB_E_WRITEREGDB;
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || std::rename(temporary.c_str(), file_.c_str()) != 0) {
    unlink(temporary.c_str());
    return REGDB_E_WRITEREGDB;
  }
  return S_OK;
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
