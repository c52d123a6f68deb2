#pragma once
// What every object of a module shares: its reference count, its part in the module's count of
// live objects, and QueryInterface answered from a table.
#include <atomic>
#include <initializer_list>

#include "platform/com/Interfaces.h"
#include "platform/com/ModuleCount.h"

namespace com {

// Implements AddRef and Release of `Interface` for `Derived`, which is created with `new` holding
// one reference and destroys itself when the last one is released. Derived declares
// `friend Object;` when its destructor is private.
template <typename Derived, typename Interface>
class Object : public Interface {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  Object() = default;
  ~Object() = default;

 private:
  ModuleObject counted_;
  std::atomic<ULONG> references_{1};
};

struct InterfaceEntry {
  const IID& iid;
  void* pointer;  // the object seen as that interface
};

// QueryInterface from the identifiers an object answers to and the pointer each one gives.
inline HRESULT QueryFromTable(IUnknown* self, std::initializer_list<InterfaceEntry> entries,
                              REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  for (const InterfaceEntry& entry : entries) {
    if (entry.iid == riid) {
      self->AddRef();
      *ppvObject = entry.pointer;
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

}  // namespace com
