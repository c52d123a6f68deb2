#pragma once
// Pass 3 internals, open to the tests.
#include <string>
#include <string_view>

#include "library/driver/CompileState.h"

namespace brisel {

// The full name of the label that an operand refers to (the last reference in it), or "": a view
// of the operand, or of `joined` for a local name joined to `lastGlobal`, the global label in
// effect.
std::string_view ReferencedSymbol(std::string_view operand, std::string_view lastGlobal,
                                  std::string& joined);

// Whether the operand holds a reference that is written with two digits when its value allows,
// that is one that does not stand directly after "[".
bool HasShortReference(std::string_view operand);

// Whether a symbol value in the statement becomes a displacement.
bool IsRelativeTransfer(const Statement& st);

}  // namespace brisel
