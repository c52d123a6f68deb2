// The four entry points of the in-process server, the only symbols the library exports.
#include "brisel/AssemblerInterface.h"
#include "library/server/Assembler.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ModuleCount.h"
#include "platform/com/Server.h"

// No exception leaves an entry point: each returns a status for whatever happens inside.
#define SERVER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// The library's own file, where the type library that registration reads lies.
std::u16string ServerFile() {
  static const char anchor = 0;
  return com::ModuleFile(&anchor);
}

// Registration and its removal work on the library's own file; whatever fails is a failure
// of the class's registration.
template <typename Change>
HRESULT ChangeRegistration(Change&& change) noexcept {
  try {
    const std::u16string file = ServerFile();
    return file.empty() ? SELFREG_E_CLASS : change(file);
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

}  // namespace

SERVER_ENTRY HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept {
  return com::GetClassObject(rclsid, CLSID_Ассемблер, &brisel::CreateAssembler, riid, ppv);
}

SERVER_ENTRY HRESULT DllCanUnloadNow() noexcept {
  return com::ModuleIdle() ? S_OK : S_FALSE;
}

SERVER_ENTRY HRESULT DllRegisterServer() noexcept {
  return ChangeRegistration(&com::RegisterServer);
}

SERVER_ENTRY HRESULT DllUnregisterServer() noexcept {
  return ChangeRegistration(&com::UnregisterServer);
}
