#pragma once
// Sizes that hold: which statements pass 2 must size in their long form.
#include <cstddef>

namespace brisel {

struct PassState;
struct ReferencePlans;

// Marks long every statement whose symbol value will not fit the short form it was sized in,
// growing them round by round as passes 2 and 3 would, until no span is left out of reach.
// Returns how many were marked.
std::size_t MarkLongStatements(PassState& s, const ReferencePlans& references);

}  // namespace brisel
