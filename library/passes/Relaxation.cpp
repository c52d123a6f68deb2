// Passes 2 and 3 until the sizes hold: a statement sized with a two-digit placeholder that receives
// a value needing four is marked long, and both passes run again on the operands as pass 2 left
// them. Marks are only ever added, so this ends.
#include <utility>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/passes/Passes.h"

namespace brisel {

void ResolveLabels() {
  CompileState& s = State();
  while (true) {
    // Only operands with a reference change in pass 3.
    std::vector<std::pair<Int16, std::vector<std::u16string>>> sized;
    const Int16 count = s.Statements.Count();
    for (Int16 i = 0; i < count; ++i) {
      const Statement& st = s.Statements[i];
      for (const std::u16string& op : st.Operands) {
        if (op.find(u'@') != std::u16string::npos) {
          sized.emplace_back(i, st.Operands);
          break;
        }
      }
    }
    if (ResolveSymbols() == 0 || !s.SymbolsResolved) return;
    for (auto& [i, operands] : sized) s.Statements[i].Operands = std::move(operands);
    AssignOffsets();
    if (!s.OperandsValid) return;
  }
}

}  // namespace brisel
