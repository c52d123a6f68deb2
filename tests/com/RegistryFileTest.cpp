// The registry file as a careless or hostile user may leave it: whatever the path names that is no
// registry is refused and left as it was; a link is written through; changes made at the same time
// all take effect; and the machine-wide layer lies under the user's own.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "ComTestSupport.h"
#include "FakeServer.h"
#include "platform/com/Api.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"
#include "platform/com/TypeLibrary.h"

namespace {

using com::Ptr;
using com_test::ScopedEnv;
using testing_support::TempFolder;

// What a path is, told without reading a device or a FIFO: its kind, mode, owner, link target
// and bytes, and for a folder the same of everything in it.
std::string Describe(const std::filesystem::path& path) {
  struct stat st {};
  // Looks at the path itself and does not follow a link, so a link that points to itself can be
  // described as well. Any failure of lstat reads as "absent".
  if (lstat(path.c_str(), &st) != 0) return "absent";
  char head[96];
  // The longest text, with two ten-digit ids, is 38 characters and fits the buffer.
  std::snprintf(head, sizeof head, "mode %04o owner %u:%u ", st.st_mode & 07777, st.st_uid,
                st.st_gid);
  switch (st.st_mode & S_IFMT) {
    case S_IFLNK:
      return "link to " + std::filesystem::read_symlink(path).string();
    case S_IFREG: {
      // A large file by its size and a digest, which fail as surely and print shorter.
      const std::string bytes = com_test::ReadWhole(path);
      // A file of exactly 4096 bytes is still shown whole; the digest starts at 4097.
      if (bytes.size() > 4096) {
        return head + std::string("file of ") + std::to_string(bytes.size()) + " bytes, digest " +
               std::to_string(std::hash<std::string>{}(bytes));
      }
      return head + std::string("file: ") + bytes;
    }
    case S_IFDIR: {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
      }
      // A folder lists its entries in no fixed order, so they are sorted; otherwise two
      // descriptions of the same folder could differ.
      std::sort(names.begin(), names.end());
      std::string text = head + std::string("folder {");
      // The recursion ends because links are described and not entered.
      for (const std::string& name : names) text += "\n" + name + ": " + Describe(path / name);
      return text + "}";
    }
    // Known by its kind alone: opening a FIFO for reading would wait for a writer and hang the
    // test.
    case S_IFIFO:
      return head + std::string("FIFO");
    case S_IFCHR:
      return head + std::string("character device ") + std::to_string(major(st.st_rdev)) + "," +
             std::to_string(minor(st.st_rdev));
    default:
      return head + std::string("other");
  }
}

// Starts out like a registry, with a comment and a KEY=VALUE line, and ends in a line that is
// neither.
constexpr std::string_view kForeignText =
    "# Notes of mine, not a registry\nname=value\nthe rest of the note, which is no key\n";

std::string LargeRegistry() {
  std::string text =
      "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a line.\n";
  // Adds well-formed lines until the text has passed 1,048,576 bytes, so only its size can be held
  // against it. With 111 to 114 bytes a line that takes some 9,200 lines, and the excess is less
  // than one line.
  for (int i = 0; text.size() <= (1u << 20); ++i) {
    text += "Padding\\" + std::to_string(i) + "=" + std::string(100, 'x') + "\n";
  }
  return text;
}

// A character device that reads as endless zeros, made in the folder; false where the system
// does not let the tests make one.
bool MakeZeroDevice(const TempFolder& folder, const std::string& name) {
  // Making a device node takes privileges an ordinary user lacks; the failure becomes a false, and
  // the test case is skipped.
  return mknod(folder.File(name).c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}

struct HostileRegistry {
  // Becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  // Makes what "registry" names in the folder; false when it cannot be made here.
  std::function<bool(const TempFolder&)> make;
  const char* problem;  // what regsvr says of it
};

// The cases with links expect the words for what the link leads to, since the target is what gets
// judged. Only the link to itself has no target and is reported with the system's own error text.
const HostileRegistry kHostileRegistries[] = {
    {"Folder", [](const TempFolder& f) { return mkdir(f.File("registry").c_str(), 0755) == 0; },
     "is a folder"},
    {"Fifo", [](const TempFolder& f) { return mkfifo(f.File("registry").c_str(), 0644) == 0; },
     "is a FIFO"},
    {"Device", [](const TempFolder& f) { return MakeZeroDevice(f, "registry"); }, "is a device"},
    {"ForeignText",
     [](const TempFolder& f) {
       f.Write("registry", std::string(kForeignText));
       return true;
     },
     "is not a registry file"},
    {"LargerThanOneMebibyte",
     [](const TempFolder& f) {
       f.Write("registry", LargeRegistry());
       return true;
     },
     "is larger than 1 MiB"},
    {"LinkToForeignText",
     [](const TempFolder& f) {
       // The links made here and below have relative targets, which are resolved from the folder
       // the link lies in, not from the current directory.
       f.Write("notes.txt", std::string(kForeignText));
       return symlink("notes.txt", f.File("registry").c_str()) == 0;
     },
     "is not a registry file"},
    {"LinkToFolder",
     [](const TempFolder& f) {
       return mkdir(f.File("folder").c_str(), 0700) == 0 &&
              symlink("folder", f.File("registry").c_str()) == 0;
     },
     "is a folder"},
    {"LinkToDevice",
     [](const TempFolder& f) {
       return MakeZeroDevice(f, "zero") && symlink("zero", f.File("registry").c_str()) == 0;
     },
     "is a device"},
    {"LinkToItself",
     [](const TempFolder& f) { return symlink("registry", f.File("registry").c_str()) == 0; },
     "cannot be read: Too many levels of symbolic links"},
};

// GoogleTest finds this overload by the type of the parameter and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const HostileRegistry& hostile, std::ostream* out) {
  *out << hostile.name;
}

class HostileRegistryCase : public ::testing::TestWithParam<HostileRegistry> {
 protected:
  com_test::ProgramRun Regsvr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), COM_REGSVR);
    return com_test::RunProgram(arguments, outputs_.File("output"));
  }

  // Program output goes to a folder of its own; in the other one it would show up as a change to
  // what the test compares. The order of the two members below matters too: the variable's value
  // is built from the folder, and the variable is restored before the folder is destroyed.
  TempFolder outputs_;
  TempFolder folder_;
  ScopedEnv registry_{"COM_REGISTRY", folder_.File("registry")};
};

TEST_P(HostileRegistryCase, IsRefusedAndLeftAsItWas) {
  const HostileRegistry& hostile = GetParam();
  if (!hostile.make(folder_)) GTEST_SKIP() << "this system does not let the test make it";
  // Describes the whole folder and not just the registry path, so a lock or temporary file left
  // beside it counts as a change too.
  const std::string before = Describe(folder_.Path());
  const std::string file = folder_.File("registry");

  // An empty option stands for registering and is left off the command line, since regsvr would
  // take an empty argument for a path or a mistake.
  for (const char* option : {"", "-u"}) {
    std::vector<std::string> arguments = {COM_FAKE_SERVER};
    if (*option) arguments.insert(arguments.begin(), option);
    const auto run = Regsvr(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("regsvr: the registry " + file + " " + hostile.problem),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Describe(folder_.Path()), before) << "regsvr " << option;
  }

  // The same refusals again without regsvr between: first from the server's entry points, then
  // from each runtime function that reads or writes the registry.
  EXPECT_HR(SELFREG_E_CLASS, com::CallServerEntry(COM_FAKE_SERVER, "DllRegisterServer").result);
  EXPECT_HR(SELFREG_E_CLASS, com::CallServerEntry(COM_FAKE_SERVER, "DllUnregisterServer").result);
  ASSERT_HR(S_OK, CoInitialize(nullptr));
  Ptr<IFake> fake;
  // An unreadable registry has a status of its own and is not mistaken for a class that is not
  // registered.
  EXPECT_HR(REGDB_E_READREGDB,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid()));
  CoUninitialize();
  CLSID clsid;
  // Works after CoUninitialize, as looking up a ProgID needs no initialized COM.
  EXPECT_HR(REGDB_E_READREGDB, CLSIDFromProgID(u"FakeLibrary.Fake", &clsid));
  Ptr<ITypeLib> library;
  EXPECT_HR(TYPE_E_REGISTRYACCESS, LoadRegTypeLib(LIBID_FakeLibrary, 1, 0, 0, library.Put()));
  // Loads the library straight from the server's file, which succeeds in spite of the bad registry
  // and provides one to register in the next check. The type library functions report
  // TYPE_E_REGISTRYACCESS where the class functions report REGDB_E_READREGDB.
  ASSERT_HR(S_OK, LoadTypeLib(com::FromUtf8(COM_FAKE_SERVER).c_str(), library.Put()));
  EXPECT_HR(TYPE_E_REGISTRYACCESS, RegisterTypeLib(library.Get(), u"/opt/fake.so", nullptr));
  EXPECT_HR(TYPE_E_REGISTRYACCESS, UnRegisterTypeLib(LIBID_FakeLibrary, 1, 0, 0, SYS_WIN64));
  com::Registry registry;
  EXPECT_HR(REGDB_E_READREGDB, com::Registry::Load(registry));
  EXPECT_EQ(Describe(folder_.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Registry, HostileRegistryCase, ::testing::ValuesIn(kHostileRegistries),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves COM_REGISTRY alone; each test points it at its file once the files and links are
// prepared.
class WrittenRegistry : public ::testing::Test {
 protected:
  com_test::ProgramRun Regsvr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), COM_REGSVR);
    return com_test::RunProgram(arguments, outputs_.File("output"));
  }
  // False both when the key is missing and when the registry cannot be read, so a test that needs
  // to tell these apart has to look further.
  static bool FakeRegistered() {
    com::Registry registry;
    return com::Registry::Load(registry) == S_OK &&
           registry.Get(com::ClassServerKey(CLSID_Fake)).has_value();
  }

  TempFolder outputs_;
  TempFolder folder_;
};

TEST_F(WrittenRegistry, ALinkIsWrittenThroughAndKept) {
  ASSERT_EQ(mkdir(folder_.File("real").c_str(), 0755), 0);
  // Holds a key that no server wrote, so the test can tell whether a registration keeps entries
  // that are not its own.
  folder_.Write("real/registry",
                "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a "
                "line.\n# kept by hand\n\nMine\\Key=mine\n");
  // An unusual mode, which a newly created file would hardly get by chance.
  ASSERT_EQ(chmod(folder_.File("real/registry").c_str(), 0604), 0);
  ASSERT_EQ(symlink("real/registry", folder_.File("registry").c_str()), 0);
  // A link whose target is not there yet: the target is made.
  ASSERT_EQ(symlink("later/registry", folder_.File("dangling").c_str()), 0);

  const ScopedEnv registry("COM_REGISTRY", folder_.File("registry"));
  const auto run = Regsvr({COM_FAKE_SERVER});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Replacing the file at the given path would have turned the link into a regular file.
  EXPECT_EQ(Describe(folder_.File("registry")), "link to real/registry");
  struct stat st {};
  ASSERT_EQ(stat(folder_.File("real/registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_TRUE(FakeRegistered());
  com::Registry snapshot;
  ASSERT_HR(S_OK, com::Registry::Load(snapshot));
  EXPECT_EQ(snapshot.Get(u"Mine\\Key"), u"mine");
  // Nothing beside the target but the registry and its lock.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.File("real"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The lock lies beside the target and not beside the link, so programs that reach one registry
  // by different paths share one lock. It stays after the run, while a leftover temporary file
  // would fail here.
  EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));

  // Overrides the variable set above; the two are undone in reverse order at the end of the test.
  const ScopedEnv dangling("COM_REGISTRY", folder_.File("dangling"));
  const auto throughDangling = Regsvr({COM_FAKE_SERVER});
  ASSERT_EQ(throughDangling.exitCode, 0) << throughDangling.output;
  EXPECT_EQ(Describe(folder_.File("dangling")), "link to later/registry");
  // The folder "later" did not exist either, so it was made along with the file.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_.File("later/registry")));
  EXPECT_TRUE(FakeRegistered());
}

TEST_F(WrittenRegistry, KeepsItsModeAndSaysWhyARefusedFileIsRefused) {
  // An empty file counts as a registry without entries and may be written.
  folder_.Write("registry", "");
  ASSERT_EQ(chmod(folder_.File("registry").c_str(), 0640), 0);
  const ScopedEnv registry("COM_REGISTRY", folder_.File("registry"));
  const auto run = Regsvr({COM_FAKE_SERVER});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  struct stat st {};
  ASSERT_EQ(stat(folder_.File("registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(FakeRegistered());

  // Comments and blank lines are part of the form; one line that is neither is not.
  folder_.Write("registry", com_test::ReadWhole(folder_.File("registry")) + "# a note\n\n");
  EXPECT_TRUE(FakeRegistered());
  // One stray line makes the whole file no registry: the registered class can no longer be looked
  // up, though its entry is still there.
  folder_.Write("registry", com_test::ReadWhole(folder_.File("registry")) + "stray words\n");
  const std::string before = Describe(folder_.Path());
  EXPECT_FALSE(FakeRegistered());
  const auto refused = Regsvr({"-u", COM_FAKE_SERVER});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("is not a registry file"), std::string::npos) << refused.output;
  EXPECT_EQ(Describe(folder_.Path()), before);
}

// A type library of its own for worker `worker`, change `change`.
Ptr<ITypeLib> WorkerLibrary(int worker, int change) {
  char text[128];
  // Worker and change fill the last twelve hexadecimal digits, six each: worker 10, change 2 gives
  // 00000A000002. No two pairs share a GUID, so the workers touch different keys and can collide
  // only on the file.
  std::snprintf(text, sizeof text, "library W%dC%d 1.0 {FA4E1000-0000-0000-0000-%06X%06X}\n",
                worker, change, worker, change);
  Ptr<ITypeLib> library;
  EXPECT_HR(S_OK, com::CreateTypeLibFromText(text, library.Put()));
  return library;
}
// Repeats the GUID pattern of WorkerLibrary. The two must change together, or the test would
// remove and look for libraries that were not registered.
GUID WorkerLibraryId(int worker, int change) {
  char text[64];
  std::snprintf(text, sizeof text, "{FA4E1000-0000-0000-0000-%06X%06X}", worker, change);
  return *com::ParseGuid(com::FromUtf8(text));
}

// Each worker makes one removal and five registrations, so 96 changes compete for the file in each
// round.
constexpr int kWorkers = 16;
constexpr int kChanges = 6;

// What worker `w` does as a program registering would: takes its change 0 away and records its
// changes 1 and on, each in a registration of its own. Whether all of them succeeded.
bool Work(int w) {
  // The failures are gathered without stopping, so a worker makes all its changes even after one
  // has failed.
  bool failed = FAILED(UnRegisterTypeLib(WorkerLibraryId(w, 0), 1, 0, 0, SYS_WIN64));
  for (int c = 1; c < kChanges; ++c) {
    failed |= FAILED(RegisterTypeLib(WorkerLibrary(w, c).Get(), u"/opt/w.tlb", nullptr));
  }
  return !failed;
}

// Runs every worker at once, in processes of their own or in threads of this one.
bool WorkAtOnce(bool processes) {
  bool succeeded = true;
  if (processes) {
    std::vector<pid_t> workers;
    for (int w = 0; w < kWorkers; ++w) {
      const pid_t pid = fork();
      // The child leaves by _exit: returning would run the test's destructors in the child and
      // delete the folder the others still use, and exit would run the parent's exit handlers a
      // second time.
      if (pid == 0) _exit(Work(w) ? 0 : 1);
      if (pid > 0) workers.push_back(pid);
      // A fork that failed makes the result false, but the loop goes on, and the children already
      // started are still waited for below.
      succeeded &= pid > 0;
    }
    for (const pid_t pid : workers) {
      int status = 0;
      // The status is looked at only after waitpid has returned this child. A child ended by a
      // signal counts as failed.
      succeeded &= waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  } else {
    // Written by several threads at once, hence atomic. It lives on this stack, so every thread is
    // joined before the function returns.
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
      workers.emplace_back([w, &failed] {
        if (!Work(w)) failed = true;
      });
    }
    for (std::thread& worker : workers) worker.join();
    succeeded = !failed;
  }
  return succeeded;
}

TEST(RegistryLock, ChangesMadeAtTheSameTimeAllTakeEffect) {
  for (const bool processes : {true, false}) {
    SCOPED_TRACE(processes ? "processes" : "threads");
    const com_test::ScopedRegistry scoped;
    for (int w = 0; w < kWorkers; ++w) {
      // Registered one after another before the race, so that each worker has an entry of its own
      // to take away.
      ASSERT_HR(S_OK, RegisterTypeLib(WorkerLibrary(w, 0).Get(), u"/opt/w.tlb", nullptr));
    }
    EXPECT_TRUE(WorkAtOnce(processes));
    com::Registry registry;
    ASSERT_HR(S_OK, com::Registry::Load(registry));
    int missing = 0, left = 0;
    for (int w = 0; w < kWorkers; ++w) {
      // Without a lock around reading and writing, one writer would put back an old state over
      // another's change. That would show in two ways: some of the 80 new libraries missing, or
      // some of the 16 removed ones back again.
      left += registry.HasTree(com::TypeLibKey(WorkerLibraryId(w, 0)));
      for (int c = 1; c < kChanges; ++c) {
        missing += !registry.HasTree(com::TypeLibKey(WorkerLibraryId(w, c)));
      }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(left, 0);
  }
}

// The user's registry and the machine-wide ones of $XDG_CONFIG_DIRS, all in a temporary folder.
class RegistryLayers : public WrittenRegistry {
 protected:
  std::string UserFile() const { return folder_.File("home/.config/com/registry"); }
  std::string MachineFile() const { return folder_.File("etc/xdg/com/registry"); }
  std::string SecondMachineFile() const { return folder_.File("usr/etc/com/registry"); }

  // Tells an unreadable registry from a key that is not there, which gives an empty optional.
  static std::optional<std::u16string> Lookup(std::u16string_view key) {
    com::Registry registry;
    if (com::Registry::Load(registry) != S_OK) return u"(unreadable)";
    return registry.Get(key);
  }
  // Initializes and uninitializes COM around each attempt, so the server is unloaded in between
  // and the next attempt starts from the registry again. The object is released first, while its
  // code is still loaded.
  static HRESULT CreateFake() {
    EXPECT_HR(S_OK, CoInitialize(nullptr));
    Ptr<IFake> fake;
    const HRESULT hr =
        CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid());
    fake.Reset();
    CoUninitialize();
    return hr;
  }

  // Has to be unset, since COM_REGISTRY replaces all the layers when it is there. With
  // XDG_CONFIG_HOME unset as well, the user's file lies under .config in the home folder.
  ScopedEnv registry_{"COM_REGISTRY", std::nullopt};
  ScopedEnv home_{"HOME", folder_.File("home")};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
  // Two machine folders with a relative one between them, which is to be passed over as the XDG
  // rules demand.
  ScopedEnv dirs_{"XDG_CONFIG_DIRS",
                  folder_.File("etc/xdg") + ":relative/ignored:" + folder_.File("usr/etc")};
};

TEST_F(RegistryLayers, TheUsersEntriesWinOverTheMachinesAndEachIsWrittenApart) {
  EXPECT_EQ(com::RegistryFile(), UserFile());

  // Registered for the machine only, where nothing of the machine layer exists yet, by a caller
  // who keeps his own files to himself.
  const mode_t umaskBefore = umask(077);
  const auto system = Regsvr({"--system", COM_FAKE_SERVER});
  // Restored before the check below: the mask holds for the whole process, and a failing ASSERT
  // would leave the test with it still changed.
  umask(umaskBefore);
  ASSERT_EQ(system.exitCode, 0) << system.output;
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  struct stat st {};
  ASSERT_EQ(stat(MachineFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0444, 0444u) << "every user reads the machine's registry";
  EXPECT_HR(S_OK, CreateFake());

  // The user's own record of the class comes first.
  std::filesystem::create_directories(folder_.File("home/.config/com"));
  // The user's entry names a library that does not exist. CO_E_DLLNOTFOUND below therefore shows
  // that it was chosen, and that a user's entry that fails does not fall back to the machine's
  // working one.
  folder_.Write("home/.config/com/registry",
                "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a "
                "line.\nCLSID\\{FA4E0000-0000-0000-0000-000000000002}\\InprocServer32=" +
                    folder_.File("gone.so") + "\nUser\\Only=u\nBoth=user\n");
  std::filesystem::create_directories(folder_.File("usr/etc/com"));
  folder_.Write("usr/etc/com/registry",
                "# Registry of in-process servers and type libraries: KEY=VALUE, one key to a "
                "line.\nBoth=second machine\nSecond\\Only=s\n");
  EXPECT_HR(CO_E_DLLNOTFOUND, CreateFake());
  // The key stands in the user's file and in the second machine file, and the user's value wins.
  // The next two keys each come from a single machine file, so both of those are read.
  EXPECT_EQ(Lookup(u"Both"), u"user");
  EXPECT_EQ(Lookup(u"Second\\Only"), u"s");
  EXPECT_EQ(Lookup(u"FakeLibrary.Fake\\CLSID"), u"{FA4E0000-0000-0000-0000-000000000002}");

  // Unregistering for the user leaves the machine's registration, which then serves again.
  const auto user = Regsvr({"-u", COM_FAKE_SERVER});
  ASSERT_EQ(user.exitCode, 0) << user.output;
  // Only the server's own keys left the user's file; the unrelated one is still there.
  EXPECT_EQ(Lookup(u"User\\Only"), u"u");
  EXPECT_HR(S_OK, CreateFake());
  // Taken after the user's unregistration, so a difference later could come only from the --system
  // run.
  const std::string userBefore = com_test::ReadWhole(UserFile());

  // --system -u takes it from the machine's registry alone.
  const auto machine = Regsvr({"--system", "-u", COM_FAKE_SERVER});
  ASSERT_EQ(machine.exitCode, 0) << machine.output;
  EXPECT_HR(REGDB_E_CLASSNOTREG, CreateFake());
  EXPECT_EQ(com_test::ReadWhole(UserFile()), userBefore);
  EXPECT_EQ(Lookup(u"Second\\Only"), u"s");

  // A machine-wide registry that is no registry spoils every lookup, and says so.
  folder_.Write("usr/etc/com/registry", std::string(kForeignText));
  // The key stands in the user's file, which is fine, but loading reads all layers and fails as a
  // whole.
  EXPECT_EQ(Lookup(u"User\\Only"), u"(unreadable)");
  EXPECT_HR(REGDB_E_READREGDB, CreateFake());
}

TEST_F(RegistryLayers, ComRegistryAloneIsReadAndWritten) {
  // Fills both layers first, so the failed creation and lookup below show that they are ignored
  // and not merely empty.
  ASSERT_EQ(Regsvr({"--system", COM_FAKE_SERVER}).exitCode, 0);
  ASSERT_EQ(Regsvr({COM_FAKE_SERVER}).exitCode, 0);
  const std::string machine = com_test::ReadWhole(MachineFile());
  const std::string user = com_test::ReadWhole(UserFile());

  const ScopedEnv only("COM_REGISTRY", folder_.File("only"));
  EXPECT_EQ(com::RegistryFile(), folder_.File("only"));
  EXPECT_HR(REGDB_E_CLASSNOTREG, CreateFake());
  EXPECT_FALSE(Lookup(u"FakeLibrary.Fake\\CLSID"));
  // --system would write a registry that nothing here reads.
  const auto system = Regsvr({"--system", COM_FAKE_SERVER});
  EXPECT_EQ(system.exitCode, 1) << system.output;
  EXPECT_NE(system.output.find("COM_REGISTRY"), std::string::npos) << system.output;
  ASSERT_EQ(Regsvr({COM_FAKE_SERVER}).exitCode, 0);
  EXPECT_HR(S_OK, CreateFake());
  // Both files must be the same to the byte: neither the refused --system run nor the registration
  // in the separate file may touch them.
  EXPECT_EQ(com_test::ReadWhole(MachineFile()), machine);
  EXPECT_EQ(com_test::ReadWhole(UserFile()), user);
}

TEST_F(RegistryLayers, UnregisteringFromNoRegistryLeavesNone) {
  const auto run = Regsvr({"--system", "-u", COM_FAKE_SERVER});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Not even the folders or a lock file may appear, since there was nothing to remove.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("etc")));
  const auto user = Regsvr({"-u", COM_FAKE_SERVER});
  EXPECT_EQ(user.exitCode, 0) << user.output;
  EXPECT_FALSE(std::filesystem::exists(folder_.File("home")));
}

TEST_F(RegistryLayers, ASystemRegistrationByAUserWhoMayNotWriteItSaysSo) {
  ASSERT_EQ(mkdir(folder_.File("etc").c_str(), 0755), 0);
  std::vector<std::string> command = {COM_REGSVR, "--system", COM_FAKE_SERVER};
  if (geteuid() == 0) {
    // Root may write anything: the test runs regsvr as nobody.
    command.insert(command.begin(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    // Opens the temporary folder to nobody, so the failure comes from writing under etc and not
    // from being unable to reach it.
    ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
    // Without arguments regsvr shows its usage: whether nobody may run it here at all.
    const std::vector<std::string> usage(command.begin(), command.end() - 2);
    // Exit code 2 is the usage message. Anything else means that regsvr did not start, which would
    // look like the expected failure further down.
    if (com_test::RunProgram(usage, outputs_.File("output")).exitCode != 2) {
      GTEST_SKIP() << "regsvr cannot be run as nobody here (setpriv, or the build folder's access)";
    }
  } else {
    // An ordinary user owns this folder, so the write permission is taken away to stand in for a
    // machine folder that belongs to root.
    ASSERT_EQ(chmod(folder_.File("etc").c_str(), 0555), 0);
  }
  const auto run = com_test::RunProgram(command, outputs_.File("output"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find(MachineFile()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("as root"), std::string::npos) << run.output;
  // The refused run must not have made the first part of the path either.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("etc/xdg")));
}

}  // namespace
