#pragma once
// The four passes over the statement list. Each works on the state it is given and reports only
// through it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace brisel {

struct PassState;

// Pass 1: source text (and include files) to the statement list. The text may come in pieces,
// read once, in order: `nextPiece` gives the next, and whether it is the last; every piece but
// the last ends with a LF, and lives until the next is asked for. `size` is the whole text's.
struct SourcePiece {
  std::string_view bytes;
  bool last = true;
};
using NextPiece = std::function<SourcePiece()>;
void BuildStatementList(PassState& state, std::size_t size, const NextPiece& nextPiece,
                        bool escaped);
// The same for a text in one piece.
void BuildStatementList(PassState& state, std::string_view sourceText, bool escaped);

// Pass 2: offsets and sizes; honours org and rb.
void AssignOffsets(PassState& state);

// Pass 3: symbol references to numbers. Returns how many statements it newly marked long: those
// sized with two-digit placeholders that received a value needing four. `references` are the
// plans that PlanReferences made of the statements as they stand; each keeps the operand text
// that the pass writes over, and takes the value that it gives a plan by number.
struct ReferencePlans;
std::size_t ResolveSymbols(PassState& state, ReferencePlans& references);

// Pass 3 with the sizes made to hold: reruns passes 2 and 3 while pass 3 marks statements long.
void ResolveLabels(PassState& state);

// Pass 4: assembles every statement and writes the output file.
void WriteOutput(PassState& state, const std::u16string& outputPath);

}  // namespace brisel
