#pragma once
// What the objects of a type library share.
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/com/TypeLibrary.h"

namespace com {

// A new description of type `index` of the library, which it keeps referenced.
HRESULT MakeTypeInfo(ITypeLib* library, std::shared_ptr<const LibraryDescription> description,
                     std::size_t index, ITypeInfo** info);

// Descriptions handed out (TYPEATTR, FUNCDESC, TLIBATTR) are single zeroed blocks from calloc,
// freed by the matching Release call.
template <typename T>
T* AllocateBlock(std::size_t bytes = sizeof(T)) {
  return static_cast<T*>(std::calloc(1, bytes));
}

// Copies `text` into an optional string out parameter.
HRESULT PutName(BSTR* out, std::u16string_view text);

}  // namespace com
