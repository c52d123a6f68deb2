#pragma once
// The module-wide compile state: everything a compile knows, shared by every assembler object.
#include <string>

#include "library/passes/PassState.h"
#include "platform/files/SourceBytes.h"

namespace brisel {

struct CompileState : PassState {
  std::u16string SourceText;  // the text handed over through the interface
  // What pass 1 reads: the bytes of the source file, or of SourceText as EncodeSourceText gives
  // them (SourceEscaped tells which).
  platform::SourceBytes Source;
  std::u16string OutputPath;
};

// The one compile state of the loaded library.
namespace detail {
// Made when the program or library is loaded (nothing made before it uses it), so that a use is
// a plain address and not a test whether it is made yet.
inline CompileState state;
}  // namespace detail

inline CompileState& State() {
  return detail::state;
}

// Makes SourceText the source that the next compile reads.
void UseSourceText(CompileState& state);

}  // namespace brisel
