#include "platform/com/ClassFactory.h"

#include <new>

#include "platform/com/ModuleCount.h"
#include "platform/com/Object.h"

namespace com {
namespace {

// Counts as a live object itself: a client holding it keeps the server loaded.
class ClassFactory final : public Object<ClassFactory, IClassFactory> {
 public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return QueryFromTable(this, {{IID_IUnknown, this}, {IID_IClassFactory, this}}, riid, ppv);
  }

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    return create_(riid, ppvObject);
  }

  // An unlock without a lock is refused rather than let the count go below zero.
  HRESULT LockServer(BOOL fLock) override {
    if (fLock) {
      LockModule();
      return S_OK;
    }
    return UnlockModule() ? S_OK : E_UNEXPECTED;
  }

 private:
  friend Object;
  ~ClassFactory() = default;
  CreateFunction create_;
};

}  // namespace

HRESULT GetClassObject(REFCLSID rclsid, const CLSID& served, CreateFunction create, REFIID riid,
                       void** ppv) noexcept {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != served) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory(create);
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

}  // namespace com
