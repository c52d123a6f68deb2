// The registry file: where it is, what it keeps, and how it is written.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "ComTestSupport.h"
#include "platform/com/Registry.h"

namespace {

using com::Registry;
using com_test::ScopedEnv;
using com_test::ScopedRegistry;

// Checks where the registry file is looked for, which keys and values it accepts, and how a change
// reaches the disk. The path tests set the environment variables directly, while the others hold a
// ScopedRegistry for their whole length and look at its file and folder. Load fills a Registry
// object from the file. Change hands a loaded one to a callback and writes back what the callback
// leaves. Several tests compare the file's text before and after, since a refused change must
// leave it as it was.
TEST(RegistryFile, ComesFromTheEnvironment) {
  const struct {
    // An absent value stands for an unset variable and an empty string for one set to nothing.
    // COM_REGISTRY falls through to the configuration folder in both cases.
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
    // All three variables are set for every row, so the environment the tests are run from cannot
    // decide a result.
    const ScopedEnv registry("COM_REGISTRY", c.registry);
    const ScopedEnv config("XDG_CONFIG_HOME", c.config);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(com::RegistryFile(), c.file);
  }
}

// The user's file comes first, then one file for each usable folder of XDG_CONFIG_DIRS, in its
// order. A COM_REGISTRY that is not empty replaces the whole list: with /tmp/only the layers are
// that one file, though /a is still the machine's folder. The suffix is added to a folder as it
// stands, so "/b/" gives "/b//com/registry".
TEST(RegistryFile, LiesOverTheMachinesUnlessComRegistryIsSet) {
  const ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  const struct {
    std::optional<std::string> registry, dirs;
    // The first usable folder of XDG_CONFIG_DIRS decides this file, whatever COM_REGISTRY says.
    std::string machine;
    std::vector<std::string> layers;
  } cases[] = {
      {std::nullopt,
       std::nullopt,
       "/etc/xdg/com/registry",
       {"/cfg/com/registry", "/etc/xdg/com/registry"}},
      {std::nullopt,
       "/a:/b/",
       "/a/com/registry",
       {"/cfg/com/registry", "/a/com/registry", "/b//com/registry"}},
      // Relative and empty folders are not used; with none left, /etc/xdg is.
      {std::nullopt, "rel::/b", "/b/com/registry", {"/cfg/com/registry", "/b/com/registry"}},
      {"", "rel:", "/etc/xdg/com/registry", {"/cfg/com/registry", "/etc/xdg/com/registry"}},
      {"/tmp/only", "/a", "/a/com/registry", {"/tmp/only"}},
  };
  for (const auto& c : cases) {
    const ScopedEnv registry("COM_REGISTRY", c.registry);
    const ScopedEnv dirs("XDG_CONFIG_DIRS", c.dirs);
    EXPECT_EQ(com::MachineRegistryFile(), c.machine) << c.dirs.value_or("(unset)");
    EXPECT_EQ(com::RegistryLayers(), c.layers) << c.dirs.value_or("(unset)");
  }
}

// Case is ignored for Cyrillic as well as Latin letters. Setting a key again under another
// spelling replaces its value but keeps the spelling it was first given, so there is still one
// entry.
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
  // A stored key does not bring its parent into being: only the full path has a value.
  EXPECT_FALSE(registry.Get(u"Morlax.Ассемблер"));
}

// Each refusal follows from the format of one KEY=VALUE to a line. The key "a=b" with the value
// "v" would come back as "a" with "b=v", "#a" would be taken for a comment, and a line break would
// cut the entry in two. Empty parts around a backslash are refused too.
TEST(Registry, RefusesWhatCouldNotBeReadBack) {
  const ScopedRegistry scoped;
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  const struct {
    // The value holding a NUL is given its length, 3, because a view made from the bare literal
    // would end before the NUL and be just "n".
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
  // Only a key is barred from holding an equals sign. The first one on a line ends the key, and
  // the rest belong to the value.
  EXPECT_HR(S_OK, registry.Set(u"a", u"x=y with = signs"));
}

TEST(Registry, SavesAndLoadsEveryKey) {
  const ScopedRegistry scoped;
  Registry written;
  ASSERT_HR(S_OK, Registry::Change([&](Registry& registry) {
              // Checks inside the callback use EXPECT because ASSERT leaves with a plain return,
              // which does not compile in a lambda that returns an HRESULT.
              EXPECT_TRUE(registry.Entries().empty());
              EXPECT_HR(S_OK, registry.Set(u"CLSID\\{A}\\InprocServer32", u"/путь/к/libbrisel.so"));
              EXPECT_HR(S_OK, registry.Set(u"Morlax.Ассемблер\\CLSID", u"{A}"));
              EXPECT_HR(S_OK, registry.Set(u"Empty", u""));
              // The copy is taken before the save, so the comparison below sets what was in memory
              // against what was read from disk.
              written = registry;
              return S_OK;
            }));

  Registry again;
  ASSERT_HR(S_OK, Registry::Load(again));
  EXPECT_EQ(again.Entries(), written.Entries());
  // An empty value is still a value: Get answers with an empty string here, not with nothing as
  // for a missing key.
  EXPECT_EQ(again.Get(u"Empty"), u"");
}

// A file opened before the change must go on showing the old text, which holds when a new file
// takes over the name. Writing into the same file would let the reader see it cut short or mixed.
TEST(Registry, ReplacesTheFileRatherThanRewritingIt) {
  const ScopedRegistry scoped;
  ASSERT_HR(S_OK, Registry::Change([](Registry& registry) { return registry.Set(u"Old", u"1"); }));
  // A reader that opened the old file keeps reading it whole while the new one is written.
  std::ifstream reader(scoped.File(), std::ios::binary);
  ASSERT_TRUE(reader);
  ASSERT_HR(S_OK, Registry::Change([](Registry& registry) {
              registry.RemoveTree(u"Old");
              return registry.Set(u"New", u"2");
            }));
  // The stream is read only now, after the change, so its text comes from the file it opened and
  // not from the one that now bears the name.
  const std::string old{std::istreambuf_iterator<char>(reader), {}};
  EXPECT_NE(old.find("Old=1\n"), std::string::npos);
  const std::string now = com_test::ReadWhole(scoped.File());
  EXPECT_NE(now.find("New=2\n"), std::string::npos);
  EXPECT_EQ(now.find("Old"), std::string::npos);
  // Nothing is left beside it but the registry itself and its lock.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scoped.Folder().Path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no set order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));
}

// Missing parent folders are made on the way to the file, here "a" and "a/b". A path that runs
// through a plain file cannot be written, yet loading from it succeeds, and only the change
// reports an error.
TEST(Registry, CreatesItsFolderAndReportsWhatItCannotWrite) {
  const ScopedRegistry scoped;
  const auto set = [](Registry& registry) { return registry.Set(u"Key", u"value"); };
  {
    const ScopedEnv deeper("COM_REGISTRY", scoped.Folder().File("a/b/registry"));
    EXPECT_HR(S_OK, Registry::Change(set));
    EXPECT_TRUE(scoped.Folder().Exists("a/b/registry"));
  }
  scoped.Folder().Write("plain", "a file, not a folder");
  const ScopedEnv blocked("COM_REGISTRY", scoped.Folder().File("plain/registry"));
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  EXPECT_HR(REGDB_E_WRITEREGDB, Registry::Change(set));
  EXPECT_EQ(scoped.Folder().Read("plain"), "a file, not a folder");
}

TEST(Registry, WritesNothingLargerThanItWouldRead) {
  const ScopedRegistry scoped;
  ASSERT_HR(S_OK, Registry::Change([](Registry& registry) { return registry.Set(u"Key", u"v"); }));
  const std::string before = scoped.Folder().Read("registry");
  // Each x takes one byte in UTF-8, so the value alone is 1,048,577 bytes, one more than a
  // mebibyte.
  const std::u16string large((1u << 20) + 1, u'x');
  EXPECT_HR(REGDB_E_WRITEREGDB,
            Registry::Change([&](Registry& registry) { return registry.Set(u"Large", large); }));
  // The refused change leaves the earlier file in place, byte for byte, so it can still be loaded.
  EXPECT_EQ(scoped.Folder().Read("registry"), before);
  Registry registry;
  EXPECT_HR(S_OK, Registry::Load(registry));
}

TEST(Registry, ReadsCommentsAndBlankLinesAndRefusesAnyOtherLine) {
  const ScopedRegistry scoped;
  const std::string header =
      "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a line.\n";
  // Covers a comment, an empty line, a line of blanks, a value with an equals sign in it, a
  // repeated key and a last line without a line break. The later "Key" wins, which leaves two
  // entries.
  scoped.Folder().Write("registry", header + "# comment\n\n \t\nKey=a=b\nKey=later\nLast=x");
  Registry registry;
  ASSERT_HR(S_OK, Registry::Load(registry));
  ASSERT_EQ(registry.Entries().size(), 2u);
  EXPECT_EQ(registry.Get(u"Key"), u"later");
  EXPECT_EQ(registry.Get(u"Last"), u"x");

  const struct {
    std::string text, problem;
  } refused[] = {
      {"Key=value\n", "is not a registry file: its first line is not the header"},
      {"\n" + header, "is not a registry file: its first line is not the header"},
      {header + "Key=v\nno equals sign\n",
       "is not a registry file: line 3 is neither KEY=VALUE, a comment nor blank"},
      {header + "=no key\n",
       "is not a registry file: line 2 is neither KEY=VALUE, a comment nor blank"},
      {header + "a\\\\b=empty part\n",
       "is not a registry file: line 2 is neither KEY=VALUE, a comment nor blank"},
      {header + "Key=\xff\xfe\n", "is not a registry file: line 2 is not UTF-8"},
  };
  for (const auto& r : refused) {
    scoped.Folder().Write("registry", r.text);
    EXPECT_HR(REGDB_E_READREGDB, Registry::Load(registry)) << r.text;
    // On the first pass the object still holds "Key" and "Last" from the load above, so a failed
    // load must empty it.
    EXPECT_TRUE(registry.Entries().empty());
    EXPECT_EQ(com::RegistryFileProblem(scoped.File()).value_or("(none)"), r.problem) << r.text;
    // Change must refuse a file it cannot read. Going on from an empty registry would replace the
    // user's text with the single key K.
    EXPECT_HR(REGDB_E_READREGDB,
              Registry::Change([](Registry& changed) { return changed.Set(u"K", u"v"); }));
    EXPECT_EQ(scoped.Folder().Read("registry"), r.text);
  }
}

// A tree is the key itself and whatever lies below it after a backslash. "CLSID\{A}x" begins with
// the same characters but is a sibling, so it stays. Of the six keys set, three go and three
// remain.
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
  // The version is written in hexadecimal with small letters, so 1.10 becomes "1.a", while the
  // GUID before it is in capitals.
  EXPECT_EQ(com::TypeLibVersionKey(guid, 1, 10),
            u"TypeLib\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\1.a");
  EXPECT_EQ(com::TypeLibFileKey(guid, 1, 0),
            u"TypeLib\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\1.0\\0\\win64");
}

}  // namespace
