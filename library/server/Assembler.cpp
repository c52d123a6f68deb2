#include "library/server/Assembler.h"

#include <memory>
#include <new>

#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "library/server/LibraryWindows.h"
#include "platform/com/Guarded.h"

namespace brisel {
namespace {

using com::Guarded;

// Set while a compile runs. The windows let pending messages run during a compile, and a handler
// may call back into any object; all of them share the one compile state.
bool compiling = false;

class CompileScope {
 public:
  CompileScope() { compiling = true; }
  ~CompileScope() { compiling = false; }
  CompileScope(const CompileScope&) = delete;
  CompileScope& operator=(const CompileScope&) = delete;
};

HRESULT Put(std::u16string& field, BSTR* value) noexcept {
  if (!value) return E_POINTER;
  // A compile works with the values that were set when it was called.
  if (compiling) return RPC_E_CALL_REJECTED;
  return Guarded([&] {
    field.assign(*value ? *value : u"", SysStringLen(*value));
    return S_OK;
  });
}

HRESULT Get(const std::u16string& field, BSTR* value) noexcept {
  if (!value) return E_POINTER;
  *value = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
  return *value ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CreateAssembler(REFIID riid, void** ppv) noexcept {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  return Guarded([&] {
    const auto object = com::Ptr<Assembler>::Attach(new Assembler());
    return object->QueryInterface(riid, ppv);
  });
}

Assembler::Assembler() {
  BuildInstructionTable();
}

HRESULT Assembler::QueryInterface(REFIID riid, void** ppv) {
  return com::QueryFromTable(this,
                             {{IID_IUnknown, static_cast<IUnknown*>(this)},
                              {IID_IDispatch, static_cast<IDispatch*>(this)},
                              {IID__Ассемблер, static_cast<_Ассемблер*>(this)}},
                             riid, ppv);
}

HRESULT Assembler::Компилировать() {
  if (compiling) return RPC_E_CALL_REJECTED;
  return Guarded([] {
    const CompileScope scope;
    const std::unique_ptr<CompileWindows> windows = MakeLibraryWindows();
    NoWindows none;
    (void)RunCompile(windows ? *windows : none);
    return S_OK;
  });
}

HRESULT Assembler::put_FileName(BSTR* value) {
  return Put(State().OutputPath, value);
}
HRESULT Assembler::get_FileName(BSTR* value) {
  return Get(State().OutputPath, value);
}
HRESULT Assembler::put_Код(BSTR* value) {
  const HRESULT result = Put(State().SourceText, value);
  // The statements of the last compile view the text that was replaced; they go with it.
  if (SUCCEEDED(result)) State().Statements.Clear();
  return result;
}
HRESULT Assembler::get_Код(BSTR* value) {
  return Get(State().SourceText, value);
}

}  // namespace brisel
