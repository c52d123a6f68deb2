#include "library/driver/ClassFactory.h"

#include <new>

#include "library/driver/Assembler.h"
#include "platform/com/ModuleCount.h"
#include "platform/com/Object.h"

namespace brisel {
namespace {

// Counts as a live object itself: a client holding it keeps the library loaded.
class ClassFactory final : public com::Object<ClassFactory, IClassFactory> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return com::QueryFromTable(this, {{IID_IUnknown, this}, {IID_IClassFactory, this}}, riid, ppv);
  }

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    return CreateAssembler(riid, ppvObject);
  }

  // An unlock without a lock is refused rather than let the count go below zero.
  HRESULT LockServer(BOOL fLock) override {
    if (fLock) {
      com::LockModule();
      return S_OK;
    }
    return com::UnlockModule() ? S_OK : E_UNEXPECTED;
  }

 private:
  friend Object;
  ~ClassFactory() = default;
};

}  // namespace

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_Ассемблер) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory();
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

}  // namespace brisel
