/*
 * Turns an include operand into a path and searches for its file, asking the platform layer which
 * candidates are regular files.
 */
#include "library/common/SourceHelpers.h"

#include <algorithm>

#include "platform/files/FileSystem.h"

namespace brisel {

std::u16string ResolveIncludePath(std::u16string_view operand) {
  std::u16string name;
  if (!operand.empty() && operand.front() == u'"') {
    // A lone quote leaves the name empty; without the size check, size() - 2 would wrap round.
    if (operand.size() >= 2) name = operand.substr(1, operand.size() - 2);
  } else {
    name = operand;
  }
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

std::u16string FindIncludeFile(std::u16string_view operand,
                               std::span<const std::u16string> folders) {
  std::u16string name = ResolveIncludePath(operand);
  if (name.starts_with(u'/') || FileExists(name)) return name;
  for (const std::u16string& folder : folders) {
    std::u16string path = folder;
    // An empty folder gets no "/", which would make the relative name an absolute path.
    if (!path.empty() && !path.ends_with(u'/')) path += u'/';
    path += name;
    if (FileExists(path)) return path;
  }
  return name;
}

bool FileExists(std::u16string_view path) noexcept {
  return platform::IsRegularFile(path);
}

bool IsSymbolReference(std::string_view text) {
  return !text.empty() && text.front() == '@';
}

}  // namespace brisel
