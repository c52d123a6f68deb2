// Creating objects of in-process servers: the registry names the file, the file is loaded once
// and asked for the class object, and it is let go once it agrees to be unloaded.
#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/Api.h"
#include "platform/com/Guarded.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"

namespace {

// One entry per loaded file. The two function pointers point into the loaded code, so they are
// valid only while handle stays open.
struct LoadedServer {
  std::string file;
  void* handle;
  DllGetClassObjectFunction getClassObject;
  DllCanUnloadNowFunction canUnloadNow;  // may be missing: such a server stays loaded
};

// The servers this module has loaded, shared by every thread of it.
struct LoadedServers {
  std::mutex mutex;
  std::vector<LoadedServer> servers;
};
// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
LoadedServers& Loaded() {
  static LoadedServers loaded;
  return loaded;
}

// Each thread has its own count, so one thread's CoInitialize does not let another activate
// objects.
thread_local int initializations = 0;

// Gives the class object function of file, from the list if the file is already there, else by
// loading it. The lock is held throughout, so two threads asking for the same file cannot both add
// it. Files are compared as exact text.
HRESULT LoadServer(const std::string& file, DllGetClassObjectFunction& getClassObject) {
  LoadedServers& loaded = Loaded();
  const std::lock_guard lock(loaded.mutex);
  for (const LoadedServer& server : loaded.servers) {
    if (server.file == file) {
      getClassObject = server.getClassObject;
      return S_OK;
    }
  }
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return CO_E_DLLNOTFOUND;
  const auto get = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
  if (!get) {
    dlclose(handle);
    return CO_E_ERRORINDLL;
  }
  const auto canUnload =
      reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
  // Growing the list may throw. Until the entry is stored nothing else holds the handle, so it is
  // closed here.
  try {
    loaded.servers.push_back({file, handle, get, canUnload});
  } catch (...) {
    dlclose(handle);
    return E_OUTOFMEMORY;
  }
  getClassObject = get;
  return S_OK;
}

}  // namespace

HRESULT CoInitialize(void*) {
  return initializations++ == 0 ? S_OK : S_FALSE;
}

// A call without a matching CoInitialize is ignored, so the count never goes below zero.
void CoUninitialize() {
  if (initializations == 0) return;
  if (--initializations == 0) CoFreeUnusedLibraries();
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (initializations == 0) return CO_E_NOTINITIALIZED;
  // dwClsContext is a bit mask: in-process must be among the requested contexts, and the other
  // bits are ignored.
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  return com::Guarded([&] {
    com::Registry registry;
    if (HRESULT hr = com::Registry::Load(registry); FAILED(hr)) return hr;
    const auto file = registry.Get(com::ClassServerKey(rclsid));
    if (!file || file->empty()) return REGDB_E_CLASSNOTREG;
    // LoadServer has dropped its lock by the time the server's code runs, so that code may
    // activate further classes itself.
    DllGetClassObjectFunction getClassObject = nullptr;
    if (HRESULT hr = LoadServer(com::ToUtf8(*file), getClassObject); FAILED(hr)) return hr;
    return getClassObject(rclsid, riid, ppv);
  });
}

// Gets the class factory, then lets it make the object. The factory reference is released on
// return, whatever the outcome.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  com::Ptr<IClassFactory> factory;
  HRESULT hr =
      CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.PutVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(pUnkOuter, riid, ppv);
}

void CoFreeUnusedLibraries() {
  // Nothing to report: a server that cannot be asked stays loaded.
  com::Guarded([] {
    LoadedServers& loaded = Loaded();
    const std::lock_guard lock(loaded.mutex);
    // The predicate closes the library just before its entry is erased, so no entry with a closed
    // handle remains once the lock is released.
    std::erase_if(loaded.servers, [](const LoadedServer& server) {
      if (!server.canUnloadNow || server.canUnloadNow() != S_OK) return false;
      dlclose(server.handle);
      return true;
    });
    return S_OK;
  });
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (!lpszProgID || !lpclsid) return E_POINTER;
  // The braced form is tried first and needs no registry. Other text is looked up as a ProgID,
  // whose CLSID subkey holds the identifier.
  if (CLSIDFromString(lpszProgID, lpclsid) == S_OK) return S_OK;
  return com::Guarded([&] {
    com::Registry registry;
    if (FAILED(com::Registry::Load(registry))) return REGDB_E_READREGDB;
    const auto clsid = registry.Get(com::SubKey(lpszProgID, u"CLSID"));
    const auto guid = clsid ? com::ParseGuid(*clsid) : std::nullopt;
    if (!guid) return CO_E_CLASSSTRING;
    *lpclsid = *guid;
    return S_OK;
  });
}
