#pragma once
// What an implementation of IDispatch::Invoke needs to read its arguments.
#include "platform/com/Types.h"

namespace com {

// Whether `vt` names a VARIANT type at all (a known base type, with at most the VT_BYREF or
// VT_ARRAY modifier). Dispatch answers DISP_E_BADVARTYPE for any other.
bool IsKnownVarType(VARTYPE vt);

// The string an argument holds: VT_BSTR, by reference or through a VARIANT by reference. Gives
// DISP_E_TYPEMISMATCH for another known type, DISP_E_BADVARTYPE for an unknown one and E_POINTER
// for a null reference. The string stays owned by the argument.
HRESULT StringArgument(const VARIANT& argument, BSTR& text);

}  // namespace com
