// ITypeInfo over one type of a parsed description.
#include "platform/com/TypeInfoObject.h"

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "platform/com/Guarded.h"
#include "platform/com/Object.h"
#include "platform/com/Ptr.h"
#include "platform/com/Text.h"

namespace com {
namespace {

using Description = std::shared_ptr<const LibraryDescription>;

// Answers ITypeInfo calls about one type by reading a shared constant description at a fixed
// index. MakeTypeInfo sets the library, description and index, and no method changes them, so the
// calls need no particular order. Type() picks the type, Find() and ParameterIndex() search its
// functions, and the public methods copy the results into blocks from AllocateBlock or strings
// from PutName. Blocks go back through the matching Release method. References to other types are
// indexes into the same description, which GetRefTypeInfo turns into further objects.
class TypeInfo final : public Object<TypeInfo, ITypeInfo> {
 public:
  TypeInfo(ITypeLib* library, Description description, std::size_t index) noexcept
      : library_(library), description_(std::move(description)), index_(index) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return QueryFromTable(this, {{IID_IUnknown, this}, {IID_ITypeInfo, this}}, riid, ppv);
  }

  HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override {
    if (!ppTypeAttr) return E_POINTER;
    const TypeDescription& type = Type();
    TYPEATTR* attr = *ppTypeAttr = AllocateBlock<TYPEATTR>();
    if (!attr) return E_OUTOFMEMORY;
    attr->guid = type.Guid;
    // Zero is a usable member id, so the zeroed block must be given MEMBERID_NIL to say that there
    // is no constructor or destructor.
    attr->memidConstructor = attr->memidDestructor = MEMBERID_NIL;
    attr->cbSizeInstance = sizeof(void*);
    attr->typekind = type.Kind;
    attr->cFuncs = static_cast<WORD>(type.Functions.size());
    attr->cImplTypes = static_cast<WORD>(type.Implemented.size());
    // The table size counts the inherited slots too: an IUnknown interface with 4 members has (3 +
    // 4) * 8 = 56 bytes where pointers take 8. For a class the field keeps its zero.
    if (type.Kind == TKIND_INTERFACE) {
      attr->cbSizeVft = static_cast<WORD>((type.BaseSlots + type.Functions.size()) * sizeof(void*));
    }
    attr->cbAlignment = alignof(void*);
    attr->wTypeFlags = type.Flags;
    attr->wMajorVerNum = description_->Major;
    attr->wMinorVerNum = description_->Minor;
    attr->tdescAlias.vt = VT_EMPTY;
    return S_OK;
  }

  HRESULT GetTypeComp(ITypeComp** ppTComp) override {
    if (ppTComp) *ppTComp = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override {
    if (!ppFuncDesc) return E_POINTER;
    *ppFuncDesc = nullptr;
    const TypeDescription& type = Type();
    if (index >= type.Functions.size()) return TYPE_E_ELEMENTNOTFOUND;
    const FunctionDescription& function = type.Functions[index];
    const std::size_t count = function.Parameters.size();
    static_assert(sizeof(FUNCDESC) % alignof(ELEMDESC) == 0 &&
                  sizeof(ELEMDESC) % alignof(TYPEDESC) == 0);
    // One block holds the FUNCDESC, then count ELEMDESCs, then count TYPEDESCs, so the single free
    // in ReleaseFuncDesc releases everything. The assertion above keeps the later arrays aligned;
    // a new order of the parts needs a new assertion.
    auto* desc =
        AllocateBlock<FUNCDESC>(sizeof(FUNCDESC) + count * (sizeof(ELEMDESC) + sizeof(TYPEDESC)));
    if (!desc) return E_OUTOFMEMORY;
    auto* parameters = reinterpret_cast<ELEMDESC*>(desc + 1);
    auto* pointees = reinterpret_cast<TYPEDESC*>(parameters + count);
    desc->memid = function.Id;
    desc->lprgelemdescParam = count ? parameters : nullptr;
    desc->funckind = FUNC_PUREVIRTUAL;
    desc->invkind = function.Kind;
    desc->callconv = CC_STDCALL;
    desc->cParams = static_cast<SHORT>(count);
    // The byte offset of the slot follows from the order of declaration: the member at index 2 of
    // an IDispatch interface is at (7 + 2) * 8 = 72 with 8-byte pointers.
    desc->oVft = static_cast<SHORT>((type.BaseSlots + index) * sizeof(void*));
    desc->elemdescFunc.tdesc.vt = VT_HRESULT;
    for (std::size_t i = 0; i < count; ++i) {
      const ParameterDescription& parameter = function.Parameters[i];
      if (parameter.Flags & PARAMFLAG_FOPT) ++desc->cParamsOpt;
      parameters[i].paramdesc.wParamFlags = parameter.Flags;
      // A BSTR* becomes VT_PTR whose lptdesc leads to a VT_BSTR entry in the tail of the same
      // block; a plain long is VT_I4 and its tail entry stays unused.
      if (parameter.Pointer) {
        pointees[i].vt = parameter.Type;
        parameters[i].tdesc.vt = VT_PTR;
        parameters[i].tdesc.lptdesc = &pointees[i];
      } else {
        parameters[i].tdesc.vt = parameter.Type;
      }
    }
    *ppFuncDesc = desc;
    return S_OK;
  }

  HRESULT GetVarDesc(UINT, VARDESC** ppVarDesc) override {
    if (!ppVarDesc) return E_POINTER;
    *ppVarDesc = nullptr;
    // A parsed type holds functions and no variables, so no index can match; cVars in GetTypeAttr
    // stays zero to agree.
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override {
    if (!rgBstrNames || !pcNames) return E_POINTER;
    *pcNames = 0;
    const FunctionDescription* function = Find(memid);
    if (!function) return TYPE_E_ELEMENTNOTFOUND;
    // The member's name, then those of its parameters but the result.
    return Guarded([&] {
      // The views point into the shared description, so no name is copied here. For Add with
      // parameters a, b and a retval sum the list is Add, a, b; with cMaxNames 2 the caller gets
      // Add and a.
      std::vector<std::u16string_view> names{function->Name};
      for (const ParameterDescription& parameter : function->Parameters) {
        if (!(parameter.Flags & PARAMFLAG_FRETVAL)) names.push_back(parameter.Name);
      }
      for (std::size_t i = 0; i < names.size() && i < cMaxNames; ++i) {
        if (HRESULT hr = PutName(&rgBstrNames[i], names[i]); FAILED(hr)) {
          // A half-filled array is undone: the strings already made are freed and their slots
          // nulled, so the caller has nothing to release after a failure.
          for (UINT j = 0; j < i; ++j) SysFreeString(std::exchange(rgBstrNames[j], nullptr));
          *pcNames = 0;
          return hr;
        }
        ++*pcNames;
      }
      return S_OK;
    });
  }

  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override {
    if (!pRefType) return E_POINTER;
    const TypeDescription& type = Type();
    if (index >= type.Implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = static_cast<HREFTYPE>(type.Implemented[index].Type);
    return S_OK;
  }

  HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override {
    if (!pImplTypeFlags) return E_POINTER;
    const TypeDescription& type = Type();
    if (index >= type.Implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pImplTypeFlags = type.Implemented[index].Default ? IMPLTYPEFLAG_FDEFAULT : 0;
    return S_OK;
  }

  // The first name is a member's, the others name parameters of that member.
  HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override {
    if (!rgszNames || !pMemId) return E_POINTER;
    if (cNames == 0) return E_INVALIDARG;
    // The ids are preset before the first lookup, so an unknown member name leaves the whole array
    // at DISPID_UNKNOWN.
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = DISPID_UNKNOWN;
    if (!rgszNames[0]) return E_POINTER;
    const FunctionDescription* named = nullptr;
    for (const FunctionDescription& function : Type().Functions) {
      if (SameName(function.Name, rgszNames[0])) {
        named = &function;
        break;
      }
    }
    if (!named) return DISP_E_UNKNOWNNAME;
    pMemId[0] = named->Id;
    HRESULT result = S_OK;
    for (UINT i = 1; i < cNames; ++i) {
      if (!rgszNames[i]) return E_POINTER;
      const auto index = ParameterIndex(named->Id, rgszNames[i]);
      // An unknown parameter doesn't stop the loop: its id is DISPID_UNKNOWN, the names after it
      // are still resolved, and the call reports the error at the end.
      if (index < 0) result = DISP_E_UNKNOWNNAME;
      pMemId[i] = index;
    }
    return result;
  }

  // Dispatch is left to the object, which knows its own slots.
  HRESULT Invoke(void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                           DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override {
    std::u16string_view name = Type().Name;
    // MEMBERID_NIL asks about the type itself. An unknown id returns before an out parameter is
    // written.
    if (memid != MEMBERID_NIL) {
      const FunctionDescription* function = Find(memid);
      if (!function) return TYPE_E_ELEMENTNOTFOUND;
      name = function->Name;
    }
    if (pBstrDocString) *pBstrDocString = nullptr;
    if (pdwHelpContext) *pdwHelpContext = 0;
    if (pBstrHelpFile) *pBstrHelpFile = nullptr;
    return PutName(pBstrName, name);
  }

  HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override {
    return TYPE_E_BADMODULEKIND;
  }

  HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    if (hRefType >= description_->Types.size()) return TYPE_E_ELEMENTNOTFOUND;
    return MakeTypeInfo(library_.Get(), description_, hRefType, ppTInfo);
  }

  HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return TYPE_E_BADMODULEKIND;
  }

  HRESULT CreateInstance(IUnknown*, REFIID, void** ppvObj) override {
    if (ppvObj) *ppvObj = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetMops(MEMBERID, BSTR* pBstrMops) override {
    if (!pBstrMops) return E_POINTER;
    *pBstrMops = nullptr;
    return S_OK;
  }

  HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override {
    if (!ppTLib) return E_POINTER;
    library_->AddRef();
    *ppTLib = library_.Get();
    if (pIndex) *pIndex = static_cast<UINT>(index_);
    return S_OK;
  }

  void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { std::free(pTypeAttr); }
  void ReleaseFuncDesc(FUNCDESC* pFuncDesc) override { std::free(pFuncDesc); }
  void ReleaseVarDesc(VARDESC*) override {}

 private:
  friend Object;
  ~TypeInfo() = default;

  const TypeDescription& Type() const { return description_->Types[index_]; }

  // Returns the first function with the id. The get and the put of a property may share one, so
  // whichever is declared first supplies the parameters that GetNames lists.
  const FunctionDescription* Find(MEMBERID memid) const {
    for (const FunctionDescription& function : Type().Functions) {
      if (function.Id == memid) return &function;
    }
    return nullptr;
  }

  // The position of a named parameter among those of the member `memid`, or -1.
  MEMBERID ParameterIndex(MEMBERID memid, std::u16string_view name) const {
    for (const FunctionDescription& function : Type().Functions) {
      if (function.Id != memid) continue;
      // When the name isn't found here, the search goes on to later functions with the same id. If
      // a get has (index, result) and its put (index, value), value is found at position 1 of the
      // put.
      for (std::size_t i = 0; i < function.Parameters.size(); ++i) {
        if (SameName(function.Parameters[i].Name, name)) return static_cast<MEMBERID>(i);
      }
    }
    return DISPID_UNKNOWN;
  }

  Ptr<ITypeLib> library_;
  Description description_;
  std::size_t index_;
};

}  // namespace

HRESULT PutName(BSTR* out, std::u16string_view text) {
  // A null out means that the caller doesn't want the string, which counts as success.
  if (!out) return S_OK;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // SysAllocStringLen gives a non-null BSTR even for empty text, so null means that memory ran
  // out.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The nothrow form of new reports lack of memory as null, so methods without a try block can call
// this. The index isn't checked here or in Type(); callers must pass one below Types.size().
HRESULT MakeTypeInfo(ITypeLib* library, std::shared_ptr<const LibraryDescription> description,
                     std::size_t index, ITypeInfo** info) {
  *info = new (std::nothrow) TypeInfo(library, std::move(description), index);
  return *info ? S_OK : E_OUTOFMEMORY;
}

}  // namespace com
