/*
 * Carries the type library as text inside the binary and, on request, builds an ITypeLib from that
 * same text and looks up the interface's description in it by IID.
 */
#include "library/server/TypeLibrary.h"

#include "brisel/AssemblerInterface.h"
#include "platform/com/Ptr.h"
#include "platform/com/TypeLibrary.h"

namespace brisel {
namespace {

// Registration reads this from the library's file; the members of _Ассемблер are in slot order.
const char kMorlax[] COM_EMBEDDED_TYPE_LIBRARY = R"(# The type library of the assembler library.
library Morlax 1.0 {64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}

interface _Ассемблер {86E54459-4914-4AEE-8DDA-37BE900DE45C} IDispatch dual hidden
method  Компилировать 1
propput FileName      2 in         BSTR* value
propget FileName      2 out,retval BSTR* value
propput Код           3 in         BSTR* value
propget Код           3 out,retval BSTR* value

coclass Ассемблер {07CCF655-98E4-4591-9AAD-A471A34272C9} creatable
implements _Ассемблер default
)";

}  // namespace

std::string_view TypeLibraryText() {
  // The array ends with the literal's terminating null, which sizeof counts and the view must
  // leave out.
  return {kMorlax, sizeof kMorlax - 1};
}

HRESULT LoadAssemblerTypeInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // Built anew on each call; Assembler::InterfaceTypeInfo keeps the result, so an object asks
  // again only after a failure.
  com::Ptr<ITypeLib> library;
  if (HRESULT hr = com::CreateTypeLibFromText(TypeLibraryText(), library.Put()); FAILED(hr)) {
    return hr;
  }
  // Finds the description only while IID__Ассемблер equals the GUID on the text's interface line,
  // so the two must change together.
  return library->GetTypeInfoOfGuid(IID__Ассемблер, info);
}

}  // namespace brisel
