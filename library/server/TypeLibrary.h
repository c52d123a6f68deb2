#pragma once
// The type library Morlax 1.0, carried in the library's own file.
#include <string_view>

#include "platform/com/Interfaces.h"

namespace brisel {

// Its text, as the file carries it and as it lies in memory.
std::string_view TypeLibraryText();

// The description of _Ассемблер in it.
HRESULT LoadAssemblerTypeInfo(ITypeInfo** info);

}  // namespace brisel
