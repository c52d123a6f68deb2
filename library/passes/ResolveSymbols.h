#pragma once
// Pass 3 internals, open to the tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// An operand that refers to one label, read once for every round of passes 2 and 3: an operand
// that is no summed displacement, whose last reference names a label. Its text stays as pass 1
// (and the widening of pass 2, which leaves references alone) made it.
struct ReferenceSpan {
  std::uint32_t begin, end;  // a reference piece of the operand ("@name")
  bool afterBracket;         // written with four digits
};
struct ReferencePlan {
  std::int16_t statement;
  bool hasShortReference;  // as HasShortReference tells
  std::uint32_t operand;
  int target;  // the statement that carries the label, -1 when there is none
  // Its reference pieces, each written with the value; the last names the label.
  std::uint32_t firstSpan, spanCount;
};
struct ReferencePlans {
  std::vector<ReferencePlan> plans;  // in the order of statements and operands
  std::vector<ReferenceSpan> spans;
};

// The plans of the statement list as it stands.
ReferencePlans PlanReferences();

}  // namespace brisel
