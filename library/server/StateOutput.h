#pragma once
// The compile state's output as the result window sees it: what the library hands its windows.
#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/server/WindowsModule.h"

namespace brisel {

class StateOutput final : public CompileOutput {
 public:
  std::u16string Path() const override { return State().OutputPath; }
  void DeleteFailed() override { DeleteFailedOutput(); }
};

}  // namespace brisel
