#pragma once
// The live objects and locks of the module that this copy of the runtime is linked into. A server
// counts every object it hands out, type descriptions included, because their code leaves with
// the server when it is unloaded.
#include "platform/com/Types.h"

namespace com {

void LockModule() noexcept;
// False, and nothing changed, when no lock is held.
bool UnlockModule() noexcept;
// No live object and no lock: the module may be unloaded.
bool ModuleIdle() noexcept;

// A member that counts its object as live for as long as the object exists.
class ModuleObject {
 public:
  ModuleObject() noexcept;
  ModuleObject(const ModuleObject&) noexcept : ModuleObject() {}
  ModuleObject& operator=(const ModuleObject&) noexcept { return *this; }
  ~ModuleObject();
};

}  // namespace com
