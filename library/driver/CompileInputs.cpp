/*
 * Tells whether a path belongs to the include files of a compile, from two sources: the record of
 * what pass 1 read, asked first, and a fresh scan of the main text's include lines. The scan does
 * not look inside the include files, so a file named only there is known by the record alone.
 */
#include "library/driver/CompileInputs.h"

#include <algorithm>

#include "library/common/SourceHelpers.h"
#include "library/passes/BuildStatements.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling

std::vector<std::u16string> IncludesNamedIn(std::string_view text, bool escaped,
                                            std::span<const std::u16string> folders) {
  std::vector<std::u16string> paths;
  // Only the lines that hold the word are cut into tokens.
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("include"sv, from)) != std::string_view::npos;) {
    const std::size_t before = text.rfind('\n', at);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    const char* const lineEnd = FindLineEnd(text.data() + at, text.data() + text.size());
    const auto end = static_cast<std::size_t>(lineEnd - text.data());
    const LineTokens tokens = TokeniseLine(text.substr(start, end - start), escaped);
    // The search also hits the word inside a label, an operand or a longer word; only as the
    // mnemonic does it name files.
    if (tokens.Mnemonic == "include"sv) {
      for (const std::string& operand : tokens.Operands)
        paths.push_back(FindIncludeFile(platform::DecodeSourceBytes(operand, escaped), folders));
    }
    // Going on from the line's end takes a line once, even when its operand holds the word again.
    from = end;
  }
  return paths;
}

bool IsCompileInput(const CompileState& state, std::u16string_view path) {
  if (FindIncludeRead(state, path)) return true;
  const std::vector<std::u16string> named =
      IncludesNamedIn(state.Source, state.SourceEscaped, state.IncludeFolders);
  return std::any_of(named.begin(), named.end(), [path](const std::u16string& include) {
    return platform::IsSameFile(include, path);
  });
}

}  // namespace brisel
