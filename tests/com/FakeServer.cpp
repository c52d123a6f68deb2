/*
 * Serves one class whose objects answer 42, with just enough around it to be registered, created
 * and unloaded. A request enters at DllGetClassObject, which supplies a factory built on
 * CreateFake; that makes the object and asks it for the wanted interface. The GUIDs in the
 * embedded type library text must stay equal to the constants in the header.
 */
#include "FakeServer.h"

#include <new>

#include "platform/com/ClassFactory.h"
#include "platform/com/ModuleCount.h"
#include "platform/com/Object.h"
#include "platform/com/Server.h"
#include "platform/com/TypeLibrary.h"

#define SERVER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

const char kFakeLibrary[] COM_EMBEDDED_TYPE_LIBRARY = R"(
library FakeLibrary 1.0 {FA4E0000-0000-0000-0000-000000000003}
interface IFake {FA4E0000-0000-0000-0000-000000000001} IUnknown oleautomation
method Answer 1 out,retval long* value
coclass Fake {FA4E0000-0000-0000-0000-000000000002} creatable
implements IFake default
)";

class Fake final : public com::Object<Fake, IFake> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return com::QueryFromTable(this, {{IID_IUnknown, this}, {IID_IFake, this}}, riid, ppv);
  }
  HRESULT Answer(LONG* value) override {
    if (!value) return E_POINTER;
    *value = 42;
    return S_OK;
  }

 private:
  friend Object;
  ~Fake() = default;
};

// The reference from creation is given back after the query. On success the caller's pointer keeps
// the object alive; on failure, as for IID_IDispatch, Release destroys it.
HRESULT CreateFake(REFIID riid, void** ppv) noexcept {
  auto* fake = new (std::nothrow) Fake();
  if (!fake) return E_OUTOFMEMORY;
  const HRESULT hr = fake->QueryInterface(riid, ppv);
  fake->Release();
  return hr;
}

// Hands over an address inside this library, so the path found is the server's and not the host
// program's.
std::u16string OwnFile() {
  return com::ModuleFile(kFakeLibrary);
}

}  // namespace

SERVER_ENTRY HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return com::GetClassObject(rclsid, CLSID_Fake, &CreateFake, riid, ppv);
}

SERVER_ENTRY HRESULT DllCanUnloadNow() {
  return com::ModuleIdle() ? S_OK : S_FALSE;
}
SERVER_ENTRY HRESULT DllRegisterServer() {
  return com::RegisterServer(OwnFile());
}
SERVER_ENTRY HRESULT DllUnregisterServer() {
  return com::UnregisterServer(OwnFile());
}
