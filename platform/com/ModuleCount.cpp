/*
 * Keeps two atomic counters, live objects and explicit locks, which together decide whether the
 * module is idle.
 */
#include "platform/com/ModuleCount.h"

#include <atomic>

namespace com {
namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> locks{0};

}  // namespace

void LockModule() noexcept {
  ++locks;
}

bool UnlockModule() noexcept {
  long held = locks.load();
  // A failed exchange reloads held, so the test for zero is repeated against the current count.
  while (held > 0) {
    if (locks.compare_exchange_weak(held, held - 1)) return true;
  }
  return false;
}

bool ModuleIdle() noexcept {
  return liveObjects.load() == 0 && locks.load() == 0;
}

ModuleObject::ModuleObject() noexcept {
  ++liveObjects;
}
ModuleObject::~ModuleObject() {
  --liveObjects;
}

}  // namespace com
