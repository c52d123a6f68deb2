// The registry file: where it is, what it keeps, and how it is written.
#include <sys/stat.h>

#include "ComTestSupport.h"
#include "platform/com/Registry.h"

namespace {

using com::Registry;
using com_test::ScopedEnv;
using com_test::ScopedRegistry;

TEST(RegistryFile, ComesFromTheEnvironment) {
  const struct {
    std::optional<std::string> registry, config, home;
    std::string file;
  } cases[] = {
      {"/tmp/r/reg", "/cfg", "/home/u", "/tmp/r/reg"},
      {std::nullopt, "/cfg", "/home/u", "/cfg/com/registry"},
      {"", "/cfg", "/home/u", "/cfg/com/registry"},
      {std::nullopt, std::nullopt, "/home/u", "/home/u/.config/com/registry"},
      // A relative configuration folder is not used.
      {std::nullopt, "cfg", "/home/u", "/home/u/.config/com/registry"},
  };
  for (const auto& c : cases) {
    const ScopedEnv registry("COM_REGISTRY", c.registry);
    const ScopedEnv config("XDG_CONFIG_HOME", c.config);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(com::RegistryFile(), c.file);
  }
}

TEST(Registry, KeepsKeysWithoutRegardToCase) {
  const ScopedRegistry scoped;
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  EXPECT_TRUE(registry.Entries().empty());
  ASSERT_HR(S_OK, registry.Set(u"Morlax.Ассемблер\\CLSID", u"{1}"));
  EXPECT_EQ(registry.Get(u"MORLAX.ассемблер\\clsid"), u"{1}");
  ASSERT_HR(S_OK, registry.Set(u"morlax.АССЕМБЛЕР\\CLSID", u"{2}"));
  ASSERT_EQ(registry.Entries().size(), 1u);
  EXPECT_EQ(registry.Entries().begin()->first, u"Morlax.Ассемблер\\CLSID");
  EXPECT_EQ(registry.Entries().begin()->second, u"{2}");
  EXPECT_FALSE(registry.Get(u"Morlax.Ассемблер"));
}

TEST(Registry, RefusesWhatCouldNotBeReadBack) {
  const ScopedRegistry scoped;
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  const struct {
    std::u16string_view key, value;
  } refused[] = {
      {u"", u"v"},         {u"a=b", u"v"},
      {u"a\nb", u"v"},     {u"#a", u"v"},
      {u"a\\", u"v"},      {u"\\a", u"v"},
      {u"a\\\\b", u"v"},   {u"a", u"line\nbreak"},
      {u"a", u"cr\rhere"}, {u"a", std::u16string_view(u"n\0l", 3)},
  };
  for (const auto& r : refused) {
    EXPECT_HR(E_INVALIDARG, registry.Set(r.key, r.value)) << com::ToUtf8(r.key);
  }
  EXPECT_TRUE(registry.Entries().empty());
  EXPECT_HR(S_OK, registry.Set(u"a", u"x=y with = signs"));
}

TEST(Registry, SavesAndLoadsEveryKey) {
  const ScopedRegistry scoped;
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  ASSERT_HR(S_OK, registry.Set(u"CLSID\\{A}\\InprocServer32", u"/путь/к/libbrisel.so"));
  ASSERT_HR(S_OK, registry.Set(u"Morlax.Ассемблер\\CLSID", u"{A}"));
  ASSERT_HR(S_OK, registry.Set(u"Empty", u""));
  ASSERT_HR(S_OK, registry.Save());

  Registry again;
  ASSERT_HR(S_OK, Registry::Load(again));
  EXPECT_EQ(again.Entries(), registry.Entries());
  EXPECT_EQ(again.Get(u"Empty"), u"");
}

TEST(Registry, ReplacesTheFileRatherThanRewritingIt) {
  const ScopedRegistry scoped;
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  ASSERT_HR(S_OK, registry.Set(u"Old", u"1"));
  ASSERT_HR(S_OK, registry.Save());
  // A reader that opened the old file keeps reading it whole while the new one is written.
  std::ifstream reader(scoped.File(), std::ios::binary);
  ASSERT_TRUE(reader);
  registry.RemoveTree(u"Old");
  ASSERT_HR(S_OK, registry.Set(u"New", u"2"));
  ASSERT_HR(S_OK, registry.Save());
  const std::string old{std::istreambuf_iterator<char>(reader), {}};
  EXPECT_NE(old.find("Old=1\n"), std::string::npos);
  const std::string now = com_test::ReadWhole(scoped.File());
  EXPECT_NE(now.find("New=2\n"), std::string::npos);
  EXPECT_EQ(now.find("Old"), std::string::npos);
  // Nothing is left beside it but the registry itself.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scoped.Folder().Path())) {
    EXPECT_EQ(entry.path().filename(), "registry");
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(Registry, CreatesItsFolderAndReportsWhatItCannotWrite) {
  const ScopedRegistry scoped;
  {
    const ScopedEnv deeper("COM_REGISTRY", scoped.Folder().File("a/b/registry"));
    Registry registry;
    ASSERT_HR(S_OK, Registry::Load(registry));
    ASSERT_HR(S_OK, registry.Set(u"Key", u"value"));
    EXPECT_HR(S_OK, registry.Save());
    EXPECT_TRUE(scoped.Folder().Exists("a/b/registry"));
  }
  scoped.Folder().Write("plain", "a file, not a folder");
  const ScopedEnv blocked("COM_REGISTRY", scoped.Folder().File("plain/registry"));
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  ASSERT_HR(S_OK, registry.Set(u"Key", u"value"));
  EXPECT_HR(REGDB_E_WRITEREGDB, registry.Save());
}

TEST(Registry, SkipsLinesThatHoldNoKey) {
  const ScopedRegistry scoped;
  scoped.Folder().Write("registry", "# comment\n\nno equals sign\n=no key\nKey=a=b\nLast=x");
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  ASSERT_EQ(registry.Entries().size(), 2u);
  EXPECT_EQ(registry.Get(u"Key"), u"a=b");
  EXPECT_EQ(registry.Get(u"Last"), u"x");
}

TEST(Registry, RemovesATreeAndNothingBeside) {
  const ScopedRegistry scoped;
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  for (const auto* key : {u"CLSID\\{A}", u"CLSID\\{A}\\InprocServer32", u"CLSID\\{A}\\ProgID",
                          u"CLSID\\{A}x", u"CLSID\\{B}", u"CLSID"}) {
    ASSERT_HR(S_OK, registry.Set(key, u"v"));
  }
  EXPECT_TRUE(registry.HasTree(u"clsid\\{a}"));
  registry.RemoveTree(u"clsid\\{a}");
  EXPECT_FALSE(registry.HasTree(u"CLSID\\{A}"));
  EXPECT_TRUE(registry.Get(u"CLSID\\{A}x"));
  EXPECT_TRUE(registry.Get(u"CLSID\\{B}"));
  EXPECT_TRUE(registry.Get(u"CLSID"));
  EXPECT_EQ(registry.Entries().size(), 3u);
}

TEST(Registry, NamesItsKeys) {
  const GUID guid{0x64FE4297, 0xE249, 0x4311, {0xBB, 0xD5, 0xDA, 0x8D, 0x4B, 0xAD, 0x4D, 0xEC}};
  EXPECT_EQ(com::ClassServerKey(guid),
            u"CLSID\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\InprocServer32");
  EXPECT_EQ(com::InterfaceKey(guid), u"Interface\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}");
  EXPECT_EQ(com::TypeLibVersionKey(guid, 1, 10),
            u"TypeLib\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\1.a");
  EXPECT_EQ(com::TypeLibFileKey(guid, 1, 0),
            u"TypeLib\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\1.0\\0\\win64");
}

}  // namespace
