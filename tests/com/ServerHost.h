#pragma once
// The host's side of the server tests, written as a client of the library is: only the runtime
// and the library's interface header. Each test has a registry of its own with the library
// registered in it, and runs without a display, so the library's windows stay silent and a
// compile returns once it is done.
#include <dlfcn.h>

#include <filesystem>

#include "ComTestSupport.h"
#include "brisel/AssemblerInterface.h"
#include "platform/com/Api.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"

namespace com_test {

using com::Bstr;
using com::Ptr;

// The host's sample program: seventeen lines, each ended by CR LF.
inline std::u16string SampleProgram() {
  constexpr const char16_t* kLines[] = {
      u"org     $0100",     u"mov     ah,$13",   u"mov     al,$01",   u"mov     bh,$00",
      u"mov     bl,$E9",    u"mov     cx,$0005", u"mov     dh,$0C",   u"mov     dl,$23",
      u"push    cs",        u"pop     es",       u"mov     bp,@word", u"int     $10",
      u"xor     ah,ah",     u"int     $16",      u"int     $20",      u"word:",
      u"db      \"Hello\"",
  };
  std::u16string text;
  for (const char16_t* line : kLines) text += std::u16string(line) + u"\r\n";
  return text;
}

// Bytes from their hexadecimal text, "B4 13 ...".
inline std::string Bytes(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

inline const std::string kSampleBytes = Bytes(
    "B4 13 B0 01 B7 00 B3 E9 B9 05 00 B6 0C B2 23 0E 07 BD 1C 01 CD 10 30 E4 CD 16 CD 20 48 65 6C "
    "6C 6F");

inline HRESULT PutCode(_Ассемблер* object, std::u16string_view text) {
  Bstr value(text);
  BSTR raw = value.Get();
  return object->put_Код(&raw);
}
inline HRESULT PutFileName(_Ассемблер* object, std::u16string_view text) {
  Bstr value(text);
  BSTR raw = value.Get();
  return object->put_FileName(&raw);
}
inline std::u16string GetCode(_Ассемблер* object) {
  Bstr value;
  EXPECT_HR(S_OK, object->get_Код(value.Put()));
  return value.Text();
}
inline std::u16string GetFileName(_Ассемблер* object) {
  Bstr value;
  EXPECT_HR(S_OK, object->get_FileName(value.Put()));
  return value.Text();
}

// Whether the process has the file loaded, asked without loading it.
inline bool Loaded(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

inline com::Registry Snapshot() {
  com::Registry registry;
  EXPECT_HR(S_OK, com::Registry::Load(registry));
  return registry;
}

class ServerHost : public ::testing::Test {
 protected:
  explicit ServerHost(const char* server = BRISEL_SERVER) : server_(server) {}

  void SetUp() override {
    ASSERT_HR(S_OK, CoInitialize(nullptr));
    Register();
  }
  void TearDown() override { CoUninitialize(); }

  void Register() {
    const com::EntryCall call = com::CallServerEntry(server_, "DllRegisterServer");
    ASSERT_EQ(call.outcome, com::EntryCall::Outcome::Called) << call.problem;
    ASSERT_HR(S_OK, call.result);
  }

  Ptr<_Ассемблер> Create() {
    Ptr<_Ассемблер> object;
    EXPECT_HR(S_OK, CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER, IID__Ассемблер,
                                     object.PutVoid()));
    return object;
  }

  // Asked of the loaded library; loads it for the call when it is not loaded.
  HRESULT CanUnloadNow() const {
    const com::EntryCall call = com::CallServerEntry(server_, "DllCanUnloadNow");
    EXPECT_EQ(call.outcome, com::EntryCall::Outcome::Called) << call.problem;
    return call.result;
  }

  std::string Output(const std::string& name) const { return registry_.Folder().File(name); }

  const char* server_;
  ScopedRegistry registry_;
  ScopedEnv platform_{"QT_QPA_PLATFORM", std::nullopt};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv session_{"XDG_SESSION_TYPE", std::nullopt};
};

}  // namespace com_test
