// An in-process server whose one class stands in for Ассемблер and notes the calls it gets.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Recording.h"
#include "platform/com/Api.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Guarded.h"
#include "platform/com/ModuleCount.h"
#include "platform/com/Object.h"

#define SERVER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// Puts and compile requests are appended to calls_ through _Ассемблер and read back through
// IRecording on the same object. Nothing is assembled and no file is written.
class Recorder final : public com::Object<Recorder, _Ассемблер>, public IRecording {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // Both bases derive from IUnknown, so a plain cast to it would be ambiguous. Answering
    // IID_IUnknown through _Ассемблер gives the object one identity, whichever interface is asked.
    return com::QueryFromTable(static_cast<_Ассемблер*>(this),
                               {{IID_IUnknown, static_cast<_Ассемблер*>(this)},
                                {IID_IDispatch, static_cast<_Ассемблер*>(this)},
                                {IID__Ассемблер, static_cast<_Ассемблер*>(this)},
                                {IID_IRecording, static_cast<IRecording*>(this)}},
                               riid, ppv);
  }
  // These overrides serve both bases, so references taken through either interface share one
  // count.
  ULONG AddRef() override { return Object::AddRef(); }
  ULONG Release() override { return Object::Release(); }

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // Noted with an empty value and reported as a success, so a caller carries on as after a real
  // compile.
  HRESULT Компилировать() override { return Note(u"Компилировать", u""); }
  HRESULT put_FileName(BSTR* value) override { return Put(u"FileName", value); }
  HRESULT get_FileName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Код(BSTR* value) override { return Put(u"Код", value); }
  HRESULT get_Код(BSTR*) override { return E_NOTIMPL; }

  HRESULT Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(calls_.size());
    return S_OK;
  }
  // The index starts at 0: after three calls 0 to 2 are valid and 3 gives E_INVALIDARG. The caller
  // owns both strings and frees them.
  HRESULT Call(LONG index, BSTR* member, BSTR* value) override {
    if (!member || !value) return E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= calls_.size()) return E_INVALIDARG;
    const auto& [name, text] = calls_[static_cast<std::size_t>(index)];
    *member = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }

 private:
  // The destructor is private, so the base needs friendship to destroy the object when its last
  // reference goes.
  friend Object;
  ~Recorder() = default;

  // A null pointer is refused and not noted, while a null BSTR counts as an empty string. Taking
  // the length from SysStringLen keeps embedded null characters.
  HRESULT Put(const char16_t* name, BSTR* value) {
    if (!value) return E_POINTER;
    return Note(name, std::u16string(*value ? *value : u"", SysStringLen(*value)));
  }
  HRESULT Note(const char16_t* name, std::u16string value) {
    return com::Guarded([&] {
      calls_.emplace_back(name, std::move(value));
      return S_OK;
    });
  }

  std::vector<std::pair<std::u16string, std::u16string>> calls_;
};

HRESULT CreateRecorder(REFIID riid, void** ppv) noexcept {
  auto* recorder = new (std::nothrow) Recorder();
  if (!recorder) return E_OUTOFMEMORY;
  const HRESULT hr = recorder->QueryInterface(riid, ppv);
  // Gives up the creation reference: on success the caller's remains, and on failure the recorder
  // is destroyed here.
  recorder->Release();
  return hr;
}

}  // namespace

SERVER_ENTRY HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  // Answers to the real library's class id, so a host whose registry names this file gets a
  // Recorder without any change.
  return com::GetClassObject(rclsid, CLSID_Ассемблер, &CreateRecorder, riid, ppv);
}

SERVER_ENTRY HRESULT DllCanUnloadNow() {
  return com::ModuleIdle() ? S_OK : S_FALSE;
}
