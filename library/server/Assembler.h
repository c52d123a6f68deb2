#pragma once
// The class Ассемблер. Its objects hold nothing of their own: the properties are those of the one
// compile state of the library. Any member may be called from any thread; none lets an exception
// out.
#include <mutex>

#include "brisel/AssemblerInterface.h"
#include "platform/com/Object.h"
#include "platform/com/Ptr.h"

namespace brisel {

// Creates an object (building the instruction table) and asks it for `riid`.
HRESULT CreateAssembler(REFIID riid, void** ppv) noexcept;

class Assembler final : public com::Object<Assembler, _Ассемблер> {
 public:
  Assembler();

  HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;

  HRESULT GetTypeInfoCount(UINT* pctinfo) noexcept override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) noexcept override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                        DISPID* rgDispId) noexcept override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) noexcept override;

  HRESULT Компилировать() noexcept override;
  HRESULT put_FileName(BSTR* value) noexcept override;
  HRESULT get_FileName(BSTR* value) noexcept override;
  HRESULT put_Код(BSTR* value) noexcept override;
  HRESULT get_Код(BSTR* value) noexcept override;

 private:
  friend Object;
  ~Assembler() = default;

  // The description of _Ассемблер, read from the library's type library on first use.
  HRESULT InterfaceTypeInfo(ITypeInfo*& info);

  std::mutex typeInfoLock_;  // the first use may come from several threads at once
  com::Ptr<ITypeInfo> typeInfo_;
};

}  // namespace brisel
