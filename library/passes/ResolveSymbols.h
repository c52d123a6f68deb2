#pragma once
// Pass 3 internals, open to the tests.
#include <array>
#include <cstddef>
#include <string_view>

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

// The digits that pass 3 writes for a reference that is a whole operand (see ReferenceDigits).
struct ValueDigits {
  std::array<char, 4> chars{};
  std::size_t size = 0;

  void push_back(char c) { chars[size++] = c; }
  std::string_view View() const { return {chars.data(), size}; }
};
ValueDigits DigitsOf(Int16 value, bool shortForm);

// The plans of the statement list as it stands.
ReferencePlans PlanReferences(const StatementList& list);

}  // namespace brisel
