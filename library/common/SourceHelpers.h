#pragma once
// Small text and file helpers that the passes share.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel {

// The path of the file that an "include" operand names. Quotes around the name go; a "\" in the
// name reads as "/"; a name that starts with "/" is absolute, any other is found from the current
// directory. That directory is left to the system, which finds a relative path from it whatever
// its name (no UTF-8, longer than any path the system takes whole).
std::u16string ResolveIncludePath(std::u16string_view operand);

// The file that an "include" operand names, looked for first as ResolveIncludePath gives it (from
// the current directory), then in each of `folders` in order; a name that starts with "/" is
// looked for nowhere else. The first path that FileExists holds, else the first looked at.
std::u16string FindIncludeFile(std::u16string_view operand,
                               std::span<const std::u16string> folders);

// True for a regular file; false for an empty path, a folder, a missing file. Never throws.
bool FileExists(std::u16string_view path) noexcept;

// True when the text begins with "@".
bool IsSymbolReference(std::string_view text);

// The operand cut at every "[", "+" and "]", each mark a piece of its own, handed one by one to
// `visit`: texts and marks take turns, a text (possibly empty) first and last.
template <typename Visit>
void ForEachAddressPart(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[' || c == '+' || c == ']') {
      visit(text.substr(start, i - start));
      visit(text.substr(i, 1));
      start = i + 1;
    }
  }
  visit(text.substr(start));
}

}  // namespace brisel
