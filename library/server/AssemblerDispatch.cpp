// The IDispatch side of the dual interface: names and descriptions from the type library, calls
// by dispatch id onto the interface's own slots.
#include "library/server/Assembler.h"
#include "library/server/TypeLibrary.h"
#include "platform/com/Guarded.h"
#include "platform/com/Variant.h"

namespace brisel {
namespace {

struct Member {
  DISPID id;
  INVOKEKIND kind;                         // its value is also the dispatch flag that calls it
  HRESULT (_Ассемблер::*property)(BSTR*);  // none for the method
};

// A get comes before the put of the same property, so that DISPATCH_METHOD |
// DISPATCH_PROPERTYGET, as callers send for a read, finds the get.
constexpr Member kMembers[] = {
    {DISPID_Компилировать, INVOKE_FUNC, nullptr},
    {DISPID_FileName, INVOKE_PROPERTYGET, &_Ассемблер::get_FileName},
    {DISPID_FileName, INVOKE_PROPERTYPUT, &_Ассемблер::put_FileName},
    {DISPID_Код, INVOKE_PROPERTYGET, &_Ассемблер::get_Код},
    {DISPID_Код, INVOKE_PROPERTYPUT, &_Ассемблер::put_Код},
};

const Member* FindMember(DISPID id, WORD flags) {
  for (const Member& member : kMembers) {
    if (member.id == id && (flags & member.kind)) return &member;
  }
  return nullptr;
}

HRESULT NoArguments(const DISPPARAMS& params) {
  return params.cArgs == 0 ? S_OK : DISP_E_BADPARAMCOUNT;
}

// The new value of a property put: one argument, named DISPID_PROPERTYPUT, holding a string.
HRESULT PutValue(const DISPPARAMS& params, BSTR& value, UINT* puArgErr) {
  if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
  if (params.cNamedArgs == 0) return DISP_E_PARAMNOTOPTIONAL;
  HRESULT hr = params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT
                   ? com::StringArgument(params.rgvarg[0], value)
                   : DISP_E_PARAMNOTFOUND;
  if (FAILED(hr) && puArgErr) *puArgErr = 0;
  return hr;
}

}  // namespace

HRESULT Assembler::InterfaceTypeInfo(ITypeInfo*& info) {
  const std::lock_guard lock(typeInfoLock_);
  if (!typeInfo_) {
    if (HRESULT hr = LoadAssemblerTypeInfo(typeInfo_.Put()); FAILED(hr)) return hr;
  }
  // Kept until the object goes, so the pointer stays good without the lock.
  info = typeInfo_.Get();
  return S_OK;
}

HRESULT Assembler::GetTypeInfoCount(UINT* pctinfo) noexcept {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT Assembler::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) noexcept {
  if (!ppTInfo) return E_POINTER;
  *ppTInfo = nullptr;
  if (iTInfo != 0) return DISP_E_BADINDEX;
  return com::Guarded([&] {
    ITypeInfo* info = nullptr;
    if (HRESULT hr = InterfaceTypeInfo(info); FAILED(hr)) return hr;
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
  });
}

HRESULT Assembler::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                 DISPID* rgDispId) noexcept {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return com::Guarded([&] {
    ITypeInfo* info = nullptr;
    if (HRESULT hr = InterfaceTypeInfo(info); FAILED(hr)) return hr;
    return info->GetIDsOfNames(rgszNames, cNames, rgDispId);
  });
}

HRESULT Assembler::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                          DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO*,
                          UINT* puArgErr) noexcept {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!pDispParams) return E_POINTER;
  const DISPPARAMS& params = *pDispParams;
  if ((params.cArgs && !params.rgvarg) || (params.cNamedArgs && !params.rgdispidNamedArgs)) {
    return E_POINTER;
  }
  if (params.cNamedArgs > params.cArgs) return E_INVALIDARG;
  const Member* member = FindMember(dispIdMember, wFlags);
  if (!member) return DISP_E_MEMBERNOTFOUND;

  return com::Guarded([&] {
    switch (member->kind) {
      case INVOKE_PROPERTYGET: {
        if (HRESULT hr = NoArguments(params); FAILED(hr)) return hr;
        BSTR value = nullptr;
        if (HRESULT hr = (this->*member->property)(&value); FAILED(hr)) return hr;
        if (!pVarResult) {
          SysFreeString(value);
          return S_OK;
        }
        VariantInit(pVarResult);
        pVarResult->vt = VT_BSTR;
        pVarResult->bstrVal = value;
        return S_OK;
      }
      case INVOKE_PROPERTYPUT: {
        BSTR value = nullptr;
        if (HRESULT hr = PutValue(params, value, puArgErr); FAILED(hr)) return hr;
        VariantInit(pVarResult);
        return (this->*member->property)(&value);
      }
      default:
        if (HRESULT hr = NoArguments(params); FAILED(hr)) return hr;
        VariantInit(pVarResult);
        return Компилировать();
    }
  });
}

}  // namespace brisel
