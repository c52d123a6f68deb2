#pragma once
// The errors of the last compile as a front end lists them: in source order (file, then line),
// one a line, each at the column of the piece it is about and followed by the notes that explain
// it. They are read off what the compile recorded; the compile's result never depends on them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/driver/CompileState.h"

namespace brisel {

struct Diagnostic {
  bool Note = false;      // a note explains the error before it
  std::int32_t Code = 0;  // the error's result code; a note has its error's
  std::string Path;       // UTF-8: the include file's path, or "" for the source itself
  int Line = 0;           // from 1
  int Column = 0;         // from 1, in characters
  std::string Message;    // UTF-8: "REASON: DETAIL" for an error, the text of a note
};

struct DiagnosticList {
  std::vector<Diagnostic> Items;
  bool Truncated = false;  // the source has more errors than were listed
};

constexpr std::size_t kMostErrors = 100;

// The errors of the compile that `state` holds. `code`, `line` and `file` are its result as the
// result window shows it: of the errors found at that line, the one with that code is listed.
DiagnosticList CollectDiagnostics(const CompileState& state, std::int32_t code, int line,
                                  const std::u16string& file, std::size_t most = kMostErrors);

// The path of the file that the compile names `file` (an include operand or file name), UTF-8;
// "" for the source itself.
std::string IncludePathOf(const CompileState& state, std::string_view file);
std::string IncludePathOf(const CompileState& state, std::u16string_view file);

}  // namespace brisel
