#pragma once
// Pass 3 internals, open to the tests.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "library/common/TextBuffer.h"
#include "library/encoder/HexConvert.h"
#include "library/passes/PassState.h"

namespace brisel {

// Whether the mnemonic is a loop or jcxz, whose only form takes an 8-bit displacement.
inline bool IsLoopFamily(std::string_view m) {
  using namespace std::string_view_literals;
  return m == "loop"sv || m == "loopz"sv || m == "loope"sv || m == "loopnz"sv || m == "loopne"sv ||
         m == "jcxz"sv;
}

// Whether a symbol value in the statement becomes a displacement.
bool IsRelativeTransfer(const StatementList& list, const Statement& st);

// Appends the text of an operand that pass 3 gave a value by number (see ReferencePlan::byValue),
// `original` as pass 1 wrote it, with the value written in as AppendRenderedOperand writes it:
// the digits of a whole reference ("@name", see ReferenceDigits), the four of a direct address in
// brackets after the size letter ("w[@name]"), or the operand with the digits in place of its
// references and the terms summed with them ("b[bx+@name]", "b[bx+@a+05]"). The first two, most
// of pass 4's values, are written without reading the original.
inline void AppendGivenOperand(TextBuffer& out, std::string_view original, const GivenValue& given,
                               bool shortForm) {
  if (given.inBrackets) {
    AppendRenderedOperand(out, original, given.value, shortForm);
  } else if (given.address != 0) {
    out.push_back(given.address);
    out.push_back('[');
    AppendHexDigits(out, given.value, 4);
    out.push_back(']');
  } else {
    AppendHexDigits(out, given.value, ReferenceDigits(given.value, shortForm));
  }
}

// An operand that pass 3 gives a value, read once for every round of passes 2 and 3: one whose
// last reference names a label, or a summed displacement (whose terms pass 3 adds up each round).
// Its text stays as pass 1 (and the widening of pass 2, which leaves references alone) made it.
struct ReferenceSpan {
  std::uint32_t begin, end;  // a reference piece of the operand ("@name")
  bool afterBracket;         // written with four digits
};
struct ReferencePlan {
  std::int16_t statement;
  // Whether a reference in it is written with two digits when its value allows: one that does
  // not stand directly after "[" (of a summed displacement: one with a base register).
  bool hasShortReference;
  bool summed;  // a summed displacement; the rest is of the others
  std::uint16_t operand;
  std::int16_t target;  // the statement that carries the label, -1 when there is none
  TextId original;      // the operand's text, which pass 3 writes over and puts back for a rerun
  TextId global;        // the global label in effect at the statement, which local names join
  // Its reference pieces, each written with the value; the last names the label.
  std::uint32_t firstSpan, spanCount;
  // Set for the one plan of a statement whose references are each a whole operand
  // (BareReferences), or whose one operand with references is memory at the address of one
  // ("w[@name]") or with them in its displacement ("b[bx+@name]", "b[bx+@a+05]"): pass 3 then
  // gives it a number and leaves the text, and pass 4 writes the number into the sized bytes, or
  // into the text where it has to encode one (see AppendGivenOperand).
  bool byValue = false;
  // For a plan by value whose operand is memory at the reference's address, the operand's size
  // letter ("w" of "w[@name]"); 0 for a whole reference.
  char address = 0;
  // For a plan by value whose references stand among other terms in its operand's brackets: the
  // one displacement after base registers ("b[bx+@name]"), or a sum of terms ("b[bx+@a+05]").
  // Written, they are one displacement, or with no base an address.
  bool inBrackets = false;
  std::optional<Int16> value;  // what the last round of pass 3 gave a plan by value
};
static_assert(sizeof(ReferencePlan) <= 32);
struct ReferencePlans {
  std::vector<ReferencePlan> plans;  // in the order of statements and operands
  std::vector<ReferenceSpan> spans;
  TextId lastGlobal = 0;  // the global label in effect after the last statement
};

// The plans of the statement list as it stands.
ReferencePlans PlanReferences(const StatementList& list);

}  // namespace brisel
