#pragma once
// The four passes over the statement list. Each works on the state it is given and reports only
// through it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace brisel {

struct PassState;

// Pass 1: source text (and include files) to the statement list. The pass reads the text once,
// in order: every 128 KB or so it tells `readPast` how many of its bytes lie behind it, none of
// which it reads again.
using ReadPast = std::function<void(std::size_t bytes)>;
void BuildStatementList(PassState& state, std::string_view sourceText, bool escaped,
                        const ReadPast& readPast = {});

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
