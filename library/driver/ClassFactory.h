#pragma once
// The class object of Ассемблер.
#include "platform/com/Interfaces.h"

namespace brisel {

// CLASS_E_CLASSNOTAVAILABLE for any class but Ассемблер.
HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept;

}  // namespace brisel
