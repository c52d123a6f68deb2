// The library's windows are a module of their own: a compile that shows none never loads it or Qt,
// and where the module is missing or broken a compile runs without windows.
#include <fstream>

#include "ServerHost.h"

namespace {

using namespace com_test;

// Whether a file whose name holds `part` is mapped into this process.
bool Mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

using WindowsModule = ServerHost;

TEST_F(WindowsModule, AHeadlessCompileLoadsNeitherTheModuleNorQt) {
  ASSERT_FALSE(Mapped("libQt6"));
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  ASSERT_HR(S_OK, PutCode(object.Get(), SampleProgram()));
  ASSERT_HR(S_OK, PutFileName(object.Get(), com::FromUtf8(Output("Hello.com"))));
  EXPECT_HR(S_OK, object->Компилировать());
  EXPECT_EQ(ReadWhole(Output("Hello.com")), kSampleBytes);
  EXPECT_FALSE(Mapped("libQt6"));
  EXPECT_FALSE(Mapped("libbrisel-windows"));
}

// A copy of the library in a folder of its own, registered in place of the built one, with or
// without a module beside it. A display can be had, so the library looks for its windows.
TEST_F(WindowsModule, WithoutAWorkingModuleACompileRunsWithoutWindows) {
  const ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  const struct {
    const char* what;
    const char* module;  // the file copied in as the module, or null for none
    const char* bytes;   // else its bytes
  } cases[] = {
      {"no module", nullptr, nullptr},
      {"a module that is no shared object", nullptr, "not an ELF file"},
      {"a shared object without the entry", COM_PLAIN_LIBRARY, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string folder = Output("copy" + std::to_string(n++));
    std::filesystem::create_directory(folder);
    const std::string library = folder + "/libbrisel.so";
    std::filesystem::copy_file(BRISEL_SERVER, library);
    const std::string module = folder + "/libbrisel-windows.so";
    if (c.module) std::filesystem::copy_file(c.module, module);
    if (c.bytes) std::ofstream(module) << c.bytes;
    ASSERT_HR(S_OK, com::CallServerEntry(library, "DllRegisterServer").result) << c.what;

    const Ptr<_Ассемблер> object = Create();
    ASSERT_TRUE(object) << c.what;
    ASSERT_TRUE(Loaded(library.c_str())) << c.what;
    const std::string output = folder + "/Hello.com";
    ASSERT_HR(S_OK, PutCode(object.Get(), SampleProgram()));
    ASSERT_HR(S_OK, PutFileName(object.Get(), com::FromUtf8(output)));
    // Returns at once: no result window waits for a click.
    EXPECT_HR(S_OK, object->Компилировать()) << c.what;
    EXPECT_EQ(ReadWhole(output), kSampleBytes) << c.what;
    EXPECT_FALSE(Mapped("libQt6")) << c.what;
  }
}

}  // namespace
