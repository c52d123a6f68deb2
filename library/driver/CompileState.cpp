#include "library/driver/CompileState.h"

#include "platform/files/CodePage.h"

namespace brisel {

void UseSourceText(CompileState& s) {
  // Both or neither: with no room for the bytes, the source stays the one that the statements of
  // the last compile view, read as before.
  bool escaped = false;
  s.Source = platform::EncodeSourceText(s.SourceText, escaped);
  s.SourceEscaped = escaped;
}

}  // namespace brisel
