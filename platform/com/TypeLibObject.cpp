// ITypeLib over a parsed description.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/Object.h"
#include "platform/com/Text.h"
#include "platform/com/TypeInfoObject.h"
#include "platform/com/TypeLibrary.h"

namespace com {
namespace {

using Description = std::shared_ptr<const LibraryDescription>;

// Serves a whole parsed library through ITypeLib. CreateTypeLib moves the description into a
// shared constant object, and the type objects made here receive that same pointer together with
// the TypeLib, so the description lives as long as one of them holds it. Lookups by index or GUID
// read the Types vector directly, while IsName and FindName walk the names through ForEachName and
// differ in what their callback does with a match.
class TypeLib final : public Object<TypeLib, ITypeLib> {
 public:
  explicit TypeLib(Description description) noexcept : description_(std::move(description)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return QueryFromTable(this, {{IID_IUnknown, this}, {IID_ITypeLib, this}}, riid, ppv);
  }

  UINT GetTypeInfoCount() override { return static_cast<UINT>(description_->Types.size()); }

  HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    if (index >= description_->Types.size()) return TYPE_E_ELEMENTNOTFOUND;
    return MakeTypeInfo(this, description_, index, ppTInfo);
  }

  HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) override {
    if (!pTKind) return E_POINTER;
    if (index >= description_->Types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pTKind = description_->Types[index].Kind;
    return S_OK;
  }

  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override {
    if (!ppTinfo) return E_POINTER;
    *ppTinfo = nullptr;
    for (std::size_t i = 0; i < description_->Types.size(); ++i) {
      if (description_->Types[i].Guid == guid) {
        return MakeTypeInfo(this, description_, i, ppTinfo);
      }
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override {
    if (!ppTLibAttr) return E_POINTER;
    TLIBATTR* attr = *ppTLibAttr = AllocateBlock<TLIBATTR>();
    if (!attr) return E_OUTOFMEMORY;
    attr->guid = description_->Guid;
    attr->syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    attr->wMajorVerNum = description_->Major;
    attr->wMinorVerNum = description_->Minor;
    return S_OK;
  }

  HRESULT GetTypeComp(ITypeComp** ppTComp) override {
    if (ppTComp) *ppTComp = nullptr;
    return E_NOTIMPL;
  }

  // Index -1 is the library itself.
  HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                           BSTR* pBstrHelpFile) override {
    // The count is cast to INT because comparing -1 with an unsigned size would turn it into a
    // huge number and refuse the library itself.
    if (index < -1 || index >= static_cast<INT>(description_->Types.size())) {
      return TYPE_E_ELEMENTNOTFOUND;
    }
    if (pBstrDocString) *pBstrDocString = nullptr;
    if (pdwHelpContext) *pdwHelpContext = 0;
    if (pBstrHelpFile) *pBstrHelpFile = nullptr;
    return PutName(pBstrName, index == -1 ? description_->Name : description_->Types[index].Name);
  }

  // Like the standard one, writes the name back as the library spells it.
  HRESULT IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override {
    if (!szNameBuf || !pfName) return E_POINTER;
    *pfName = 0;
    const std::u16string_view name = szNameBuf;
    // ForEachName can't be stopped, so once a match has set *pfName the callback ignores the
    // remaining names. The first match in declaration order decides the spelling.
    ForEachName([&](std::u16string_view known, std::size_t, MEMBERID) {
      if (*pfName || !SameName(known, name)) return;
      // Just the characters are copied and the buffer's own terminator stays, which relies on
      // matching names having equal length.
      std::memcpy(szNameBuf, known.data(), known.size() * sizeof(OLECHAR));
      *pfName = 1;
    });
    return S_OK;
  }

  HRESULT FindName(LPOLESTR szNameBuf, ULONG, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                   USHORT* pcFound) override {
    if (!szNameBuf || !ppTInfo || !rgMemId || !pcFound) return E_POINTER;
    // On entry *pcFound holds the capacity of both arrays, on return the number filled: with room
    // for 2 and three matches, the first two are returned.
    const USHORT room = *pcFound;
    USHORT found = 0;
    HRESULT result = S_OK;
    const std::u16string_view name = szNameBuf;
    ForEachName([&](std::u16string_view known, std::size_t type, MEMBERID memid) {
      if (found == room || FAILED(result) || !SameName(known, name)) return;
      result = MakeTypeInfo(this, description_, type, &ppTInfo[found]);
      if (SUCCEEDED(result)) rgMemId[found++] = memid;
    });
    // When one object can't be made, those already stored are released. The caller then sees a
    // count of zero and must not use the array entries.
    if (FAILED(result)) {
      for (USHORT i = 0; i < found; ++i) ppTInfo[i]->Release();
      found = 0;
    }
    *pcFound = found;
    return result;
  }

  void ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { std::free(pTLibAttr); }

 private:
  friend Object;
  ~TypeLib() = default;

  // Calls `visit(name, type index, member id)` for each type and each distinct member.
  template <typename Visit>
  void ForEachName(Visit&& visit) const {
    for (std::size_t t = 0; t < description_->Types.size(); ++t) {
      const TypeDescription& type = description_->Types[t];
      visit(std::u16string_view(type.Name), t, MEMBERID_NIL);
      for (std::size_t f = 0; f < type.Functions.size(); ++f) {
        // The get and the put of a property share an id and would be reported twice. With ids 1,
        // 1, 2 the first and third function are visited, after the type's own name with
        // MEMBERID_NIL.
        const bool repeated =
            f > 0 && std::any_of(type.Functions.begin(), type.Functions.begin() + f,
                                 [&](const auto& g) { return g.Id == type.Functions[f].Id; });
        if (!repeated) visit(std::u16string_view(type.Functions[f].Name), t, type.Functions[f].Id);
      }
    }
  }

  Description description_;
};

}  // namespace

HRESULT CreateTypeLib(LibraryDescription description, ITypeLib** library) {
  if (!library) return E_POINTER;
  *library = nullptr;
  // Both the shared description and the object may throw when memory runs out; *library is still
  // null then, because it is assigned last.
  try {
    auto shared = std::make_shared<const LibraryDescription>(std::move(description));
    *library = new TypeLib(std::move(shared));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace com
