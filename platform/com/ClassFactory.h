#pragma once
// The class object of a server that serves one class.
#include "platform/com/Interfaces.h"

namespace com {

// Makes a new object of the class and hands back the interface asked for.
using CreateFunction = HRESULT (*)(REFIID riid, void** ppv) noexcept;

// DllGetClassObject for the class `served`: a class factory that makes its objects through
// `create` and counts the module's locks; CLASS_E_CLASSNOTAVAILABLE for any other class.
HRESULT GetClassObject(REFCLSID rclsid, const CLSID& served, CreateFunction create, REFIID riid,
                       void** ppv) noexcept;

}  // namespace com
