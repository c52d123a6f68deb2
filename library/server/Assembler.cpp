#include "library/server/Assembler.h"

#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "library/server/LibraryWindows.h"
#include "platform/com/Guarded.h"

namespace brisel {
namespace {

using com::Guarded;

// The one compile state is shared by every object on every thread. The lock covers the properties
// and the mark of a running compile; a compile itself runs without it, since its windows run
// pending messages and a handler may call back into any object on the compiling thread. While a
// compile runs nothing writes the properties (puts are refused), so reading them needs no more.
struct SharedState {
  std::mutex lock;
  bool compiling = false;
};
SharedState& Shared() {
  static SharedState shared;
  return shared;
}

// Holds the turn of the one compile that may run, from Take to its end.
class CompileTurn {
 public:
  // False when a compile runs already, on this thread or another.
  bool Take() {
    const std::lock_guard lock(Shared().lock);
    if (Shared().compiling) return false;
    Shared().compiling = taken_ = true;
    return true;
  }
  ~CompileTurn() {
    if (!taken_) return;
    const std::lock_guard lock(Shared().lock);
    Shared().compiling = false;
  }

 private:
  bool taken_ = false;
};

using Property = std::u16string CompileState::*;

HRESULT Put(Property field, BSTR* value) noexcept {
  if (!value) return E_POINTER;
  return Guarded([&] {
    // Copied before the lock is taken; the old value is freed after it is given back.
    std::u16string copy(*value ? *value : u"", SysStringLen(*value));
    const std::lock_guard lock(Shared().lock);
    // A compile works with the values that were set when it was called.
    if (Shared().compiling) return RPC_E_CALL_REJECTED;
    std::swap(State().*field, copy);
    return S_OK;
  });
}

HRESULT Get(Property field, BSTR* value) noexcept {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Guarded([&] {
    const std::lock_guard lock(Shared().lock);
    const std::u16string& text = State().*field;
    if (text.size() > std::numeric_limits<UINT>::max()) return E_OUTOFMEMORY;
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
  });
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
  const std::lock_guard lock(Shared().lock);
  // A running compile reads the table, which the object it runs on has built already.
  if (!Shared().compiling) BuildInstructionTable();
}

HRESULT Assembler::QueryInterface(REFIID riid, void** ppv) noexcept {
  return com::QueryFromTable(this,
                             {{IID_IUnknown, static_cast<IUnknown*>(this)},
                              {IID_IDispatch, static_cast<IDispatch*>(this)},
                              {IID__Ассемблер, static_cast<_Ассемблер*>(this)}},
                             riid, ppv);
}

HRESULT Assembler::Компилировать() noexcept {
  return Guarded([] {
    CompileTurn turn;
    if (!turn.Take()) return RPC_E_CALL_REJECTED;
    const std::unique_ptr<CompileWindows> windows = MakeLibraryWindows();
    NoWindows none;
    (void)RunCompile(windows ? *windows : none, SourceFrom::Text);
    return S_OK;
  });
}

HRESULT Assembler::put_FileName(BSTR* value) noexcept {
  return Put(&CompileState::OutputPath, value);
}
HRESULT Assembler::get_FileName(BSTR* value) noexcept {
  return Get(&CompileState::OutputPath, value);
}
HRESULT Assembler::put_Код(BSTR* value) noexcept {
  return Put(&CompileState::SourceText, value);
}
HRESULT Assembler::get_Код(BSTR* value) noexcept {
  return Get(&CompileState::SourceText, value);
}

}  // namespace brisel
