#pragma once
// The class Ассемблер. Its objects hold nothing of their own: the properties are those of the one
// compile state of the library.
#include "brisel/AssemblerInterface.h"
#include "platform/com/Object.h"
#include "platform/com/Ptr.h"

namespace brisel {

// Creates an object (building the instruction table) and asks it for `riid`.
HRESULT CreateAssembler(REFIID riid, void** ppv) noexcept;

class Assembler final : public com::Object<Assembler, _Ассемблер> {
 public:
  Assembler();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                        DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  HRESULT Компилировать() override;
  HRESULT put_FileName(BSTR* value) override;
  HRESULT get_FileName(BSTR* value) override;
  HRESULT put_Код(BSTR* value) override;
  HRESULT get_Код(BSTR* value) override;

 private:
  friend Object;
  ~Assembler() = default;

  // The description of _Ассемблер, read from the library's type library on first use.
  HRESULT InterfaceTypeInfo(ITypeInfo*& info);

  com::Ptr<ITypeInfo> typeInfo_;
};

}  // namespace brisel
