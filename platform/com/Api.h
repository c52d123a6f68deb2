#pragma once
// The standard functions of the runtime: strings, variants, identifiers, activation of in-process
// servers through the registry, and type libraries.
#include "platform/com/Interfaces.h"

// C linkage, so that any language with a foreign-function interface can call them by name.
extern "C" {

// Length-prefixed strings. All of them come from malloc, so any module of the process may free a
// string that another allocated.
BSTR SysAllocString(const OLECHAR* psz);
// Copies `ui` characters, or leaves them zero when `strIn` is null.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (a string, an interface reference) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Returns the characters written with the NUL, or 0
// when the buffer is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
// Also accepts the braced form of a class identifier.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);

// Per thread, counted: S_OK for the first call, S_FALSE for every further one.
HRESULT CoInitialize(void* pvReserved);
// The last call of the thread also unloads the servers that agree to be unloaded.
void CoUninitialize();
// Finds CLSID\{...}\InprocServer32 in the registry, loads that file once and asks its
// DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid,
                         void** ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);
// Unloads every loaded server whose DllCanUnloadNow says S_OK.
void CoFreeUnusedLibraries();

// Reads a type library from a file: a server that carries one, or a type library file.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
// Records the library under TypeLib\{...} and its automation interfaces under Interface\{...}.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                          SYSKIND syskind);

// The entry points of an in-process server.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();

}  // extern "C"
