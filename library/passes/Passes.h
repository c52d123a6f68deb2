#pragma once
// The four passes over the statement list. Each works on the state it is given and reports only
// through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisel {

struct PassState;

// Pass 1: source text (and include files) to the statement list.
void BuildStatementList(PassState& state, std::string_view sourceText, bool escaped);

// Pass 2: offsets and sizes; honours org and rb.
void AssignOffsets(PassState& state);

// An operand text as it stood before pass 3 replaced it.
struct ReplacedOperand {
  std::int16_t statement;
  std::size_t operand;
  std::uint32_t text;  // its number in the statement list
};

// Pass 3: symbol references to numbers. Returns how many statements it newly marked long: those
// sized with two-digit placeholders that received a value needing four. With `replaced`, every
// operand text that it replaces is kept there, so that the pass can be undone.
// `references` are the plans that PlanReferences made of the statements as they stand.
struct ReferencePlans;
std::size_t ResolveSymbols(PassState& state, const ReferencePlans& references,
                           std::vector<ReplacedOperand>* replaced = nullptr);

// Pass 3 with the sizes made to hold: reruns passes 2 and 3 while pass 3 marks statements long.
void ResolveLabels(PassState& state);

// Pass 4: assembles every statement and writes the output file.
void WriteOutput(PassState& state, const std::u16string& outputPath);

}  // namespace brisel
