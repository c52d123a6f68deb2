// Where Hello.com goes: beside the program while its folder can be written, else into the user's
// data folder, made when needed, as for a program installed system-wide.
#include <unistd.h>

#include <filesystem>

#include "HostSupport.h"
#include "host/OutputFolder.h"

namespace {

using host_test::CompileWatch;
using host_test::Host;
using host_test::Q;

TEST(UserDataFolder, FollowsAnAbsoluteXdgDataHomeAndElseTheHomeFolder) {
  const com_test::ScopedEnv home("HOME", "/home/someone");
  struct Case {
    std::optional<std::string> dataHome;
    const char* folder;
  };
  const Case cases[] = {
      {"/var/data", "/var/data/brisel"},
      {"/var/data/", "/var/data/brisel"},
      {std::nullopt, "/home/someone/.local/share/brisel"},
      {"", "/home/someone/.local/share/brisel"},
      {"relative/data", "/home/someone/.local/share/brisel"},
  };
  for (const Case& c : cases) {
    const com_test::ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(sample::UserDataFolder(), Q(c.folder)) << c.dataHome.value_or("(unset)");
  }
}

class OutputFolder : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    RegisterLibrary();
  }
  std::string DataFolder() const { return registry_.Folder().File("data/brisel"); }

  com_test::ScopedEnv dataHome_{"XDG_DATA_HOME", registry_.Folder().File("data")};
};

TEST_F(OutputFolder, AWritableProgramFolderGetsTheFileAndNoDataFolderIsMade) {
  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
  EXPECT_TRUE(std::filesystem::exists(ProgramFile("Hello.com")));
  EXPECT_FALSE(std::filesystem::exists(registry_.Folder().File("data")));
}

// The superuser may write into any folder, so the case needs another user: run as root, ctest
// starts this suite once more as nobody (host.OutputFolder.AsAnotherUser).
TEST_F(OutputFolder, AProgramFolderThatCannotBeWrittenSendsTheFileToTheDataFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser can write every folder";
  std::filesystem::permissions(ProgramFolder(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ASSERT_FALSE(std::filesystem::exists(DataFolder()));

  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
  EXPECT_EQ(Window().OutputFile(), QString::fromStdString(DataFolder() + "/Hello.com"));
  EXPECT_EQ(std::filesystem::file_size(DataFolder() + "/Hello.com"), 33u);
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("Hello.com")));
}

}  // namespace
