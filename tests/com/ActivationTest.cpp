// Registering, creating and unloading an in-process server, and the regsvr program.
#include <dlfcn.h>

#include <filesystem>

#include "ComTestSupport.h"
#include "FakeServer.h"
#include "platform/com/Api.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"

namespace {

using com::Ptr;
using com_test::ScopedRegistry;

// Whether the process has the file loaded, asked without loading it.
bool Loaded(const char* file) {
  // RTLD_NOLOAD makes dlopen answer only for a library already in the process. The handle it then
  // returns counts as a reference, so it is closed again; otherwise asking would itself keep the
  // server loaded and spoil the unloading tests.
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Loads the registry anew on each call, so it also sees what a regsvr process has just written.
// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
// after a failure the tests go on with whatever registry Load left.
com::Registry Snapshot() {
  com::Registry registry;
  EXPECT_HR(S_OK, com::Registry::Load(registry));
  return registry;
}

// The registry member is built before SetUp and destroyed after TearDown, so COM_REGISTRY names
// the temporary file for as long as COM is initialized here.
class Activation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_HR(S_OK, CoInitialize(nullptr)); }
  void TearDown() override { CoUninitialize(); }

  // Runs the server's own registration code inside the test process. An ASSERT that fails here
  // leaves only this helper, not the test that called it, so later failures in the same test may
  // merely follow from this one.
  void Register() {
    const com::EntryCall call = com::CallServerEntry(COM_FAKE_SERVER, "DllRegisterServer");
    ASSERT_EQ(call.outcome, com::EntryCall::Outcome::Called) << call.problem;
    ASSERT_HR(S_OK, call.result);
  }

  // Records `file` as the server of the fake class, as a registration elsewhere might have.
  void RecordServer(const std::string& file) {
    // Only the server path is replaced; whatever else a previous Register wrote stays in place.
    // The status returned by Set becomes the callback's result.
    ASSERT_HR(S_OK, com::Registry::Change([&](com::Registry& registry) {
                return registry.Set(com::ClassServerKey(CLSID_Fake), com::FromUtf8(file));
              }));
  }

  ScopedRegistry registry_;
};

// Stands outside the fixture, whose SetUp would already have initialized COM.
TEST(ActivationWithoutInit, IsRefused) {
  const ScopedRegistry scoped;
  Ptr<IFake> fake;
  EXPECT_HR(CO_E_NOTINITIALIZED,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid()));
  EXPECT_HR(S_OK, CoInitialize(nullptr));
  // S_FALSE means already initialized, yet the call still counts and needs a CoUninitialize of its
  // own. Hence the two below, after which creation is refused again.
  EXPECT_HR(S_FALSE, CoInitialize(nullptr));
  CoUninitialize();
  CoUninitialize();
  EXPECT_HR(CO_E_NOTINITIALIZED,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid()));
}

TEST_F(Activation, RegistrationRecordsClassLibraryAndInterface) {
  Register();
  // The server records its resolved path, so the expected value is resolved too; a symbolic link
  // in the build path would otherwise fail the comparison.
  const std::u16string file = com::FromUtf8(std::filesystem::canonical(COM_FAKE_SERVER).string());
  const com::Registry registry = Snapshot();
  const struct {
    std::u16string key, value;
  } expected[] = {
      {u"CLSID\\{FA4E0000-0000-0000-0000-000000000002}", u"Fake"},
      {u"CLSID\\{FA4E0000-0000-0000-0000-000000000002}\\InprocServer32", file},
      {u"CLSID\\{FA4E0000-0000-0000-0000-000000000002}\\InprocServer32\\ThreadingModel",
       u"Apartment"},
      {u"CLSID\\{FA4E0000-0000-0000-0000-000000000002}\\ProgID", u"FakeLibrary.Fake"},
      {u"CLSID\\{FA4E0000-0000-0000-0000-000000000002}\\TypeLib",
       u"{FA4E0000-0000-0000-0000-000000000003}"},
      {u"FakeLibrary.Fake\\CLSID", u"{FA4E0000-0000-0000-0000-000000000002}"},
      {u"Interface\\{FA4E0000-0000-0000-0000-000000000001}", u"IFake"},
      {u"Interface\\{FA4E0000-0000-0000-0000-000000000001}\\TypeLib",
       u"{FA4E0000-0000-0000-0000-000000000003}"},
      {u"TypeLib\\{FA4E0000-0000-0000-0000-000000000003}\\1.0", u"FakeLibrary"},
      {u"TypeLib\\{FA4E0000-0000-0000-0000-000000000003}\\1.0\\0\\win64", file},
  };
  // A key that is not there shows as "(missing)" beside the expected value, and the loop goes on
  // to the remaining keys.
  for (const auto& e : expected) {
    EXPECT_EQ(registry.Get(e.key).value_or(u"(missing)"), e.value) << com::ToUtf8(e.key);
  }
  Ptr<ITypeLib> library;
  EXPECT_HR(S_OK, LoadRegTypeLib(LIBID_FakeLibrary, 1, 0, 0, library.Put()));
  // The library is registered as 1.0, and a request for major version 2 is not met by it.
  EXPECT_HR(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_FakeLibrary, 2, 0, 0, library.Put()));
}

TEST_F(Activation, UnregistrationLeavesNothingBehind) {
  Register();
  const com::EntryCall call = com::CallServerEntry(COM_FAKE_SERVER, "DllUnregisterServer");
  EXPECT_HR(S_OK, call.result);
  // The registry started out empty, so an entry found now would be one that registration wrote and
  // unregistration forgot.
  EXPECT_TRUE(Snapshot().Entries().empty());
  // Again, with nothing registered.
  EXPECT_HR(S_OK, com::CallServerEntry(COM_FAKE_SERVER, "DllUnregisterServer").result);
  Ptr<IFake> fake;
  EXPECT_HR(REGDB_E_CLASSNOTREG,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid()));
}

TEST_F(Activation, CreatesAnObjectOfARegisteredClass) {
  Register();
  Ptr<IFake> fake;
  ASSERT_HR(S_OK, CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_ALL, IID_IFake, fake.PutVoid()));
  LONG answer = 0;
  EXPECT_HR(S_OK, fake->Answer(&answer));
  EXPECT_EQ(answer, 42);
  CLSID byName;
  // The case differs on purpose from the registered FakeLibrary.Fake: the lookup of a ProgID
  // ignores it.
  ASSERT_HR(S_OK, CLSIDFromProgID(u"fakelibrary.FAKE", &byName));
  EXPECT_EQ(byName, CLSID_Fake);
  EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromProgID(u"FakeLibrary.Other", &byName));
}

// The steps build on each other: the class is first unknown, then registered, then its server path
// is replaced twice. Moving a check changes the state it runs in.
TEST_F(Activation, ReportsWhatKeepsAnObjectFromBeingCreated) {
  Ptr<IUnknown> object;
  const auto create = [&](DWORD context, REFIID iid) {
    return CoCreateInstance(CLSID_Fake, nullptr, context, iid, object.PutVoid());
  };
  EXPECT_HR(REGDB_E_CLASSNOTREG, create(CLSCTX_INPROC_SERVER, IID_IFake));
  Register();
  // The server loads and makes the object, but the object's interface table holds only IUnknown
  // and IFake, so the query for IDispatch fails.
  EXPECT_HR(E_NOINTERFACE, create(CLSCTX_INPROC_SERVER, IID_IDispatch));
  // The class is registered, but only with an in-process server, which this context does not ask
  // for.
  EXPECT_HR(REGDB_E_CLASSNOTREG, create(CLSCTX_LOCAL_SERVER, IID_IFake));
  EXPECT_HR(E_POINTER,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, nullptr));
  // No file of this name was written to the folder, so loading fails before an entry point is
  // looked up.
  RecordServer(registry_.Folder().File("missing.so"));
  EXPECT_HR(CO_E_DLLNOTFOUND, create(CLSCTX_INPROC_SERVER, IID_IFake));
  // This library does load, but it exports no DllGetClassObject, which gives a different status
  // from a missing file.
  RecordServer(COM_PLAIN_LIBRARY);
  EXPECT_HR(CO_E_ERRORINDLL, create(CLSCTX_INPROC_SERVER, IID_IFake));
  // None of the failed attempts may leave something in the caller's pointer.
  EXPECT_FALSE(object);
}

TEST_F(Activation, UnloadsAServerOnceItHasNothingLeft) {
  Register();
  // Registering had to load the server as well; it must be gone again, or the checks below would
  // not measure what creation does.
  ASSERT_FALSE(Loaded(COM_FAKE_SERVER));
  Ptr<IFake> fake;
  ASSERT_HR(S_OK,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid()));
  // The object is still alive, so DllCanUnloadNow answers S_FALSE and the library has to stay.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(Loaded(COM_FAKE_SERVER));
  // Drops the last reference, which leaves the module idle; the library goes only with the next
  // CoFreeUnusedLibraries.
  fake.Reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(Loaded(COM_FAKE_SERVER));
}

TEST_F(Activation, AServerLockedThroughItsFactoryStays) {
  Register();
  Ptr<IClassFactory> factory;
  ASSERT_HR(S_OK, CoGetClassObject(CLSID_Fake, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   factory.PutVoid()));
  // The lock counts for the module, not for this factory object, so it outlasts the release of the
  // factory on the next line.
  EXPECT_HR(S_OK, factory->LockServer(1));
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(Loaded(COM_FAKE_SERVER));
  // The first factory is gone, so a second one is fetched to undo the lock; any factory of the
  // class will do.
  ASSERT_HR(S_OK, CoGetClassObject(CLSID_Fake, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   factory.PutVoid()));
  EXPECT_HR(S_OK, factory->LockServer(0));
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(Loaded(COM_FAKE_SERVER));
}

TEST_F(Activation, TheLastUninitializeUnloadsIdleServers) {
  Register();
  // Second initialization after the one in SetUp. The count goes from 2 to 1 at the first
  // CoUninitialize below, where the idle server stays, and from 1 to 0 at the second, which
  // unloads it without CoFreeUnusedLibraries.
  ASSERT_HR(S_FALSE, CoInitialize(nullptr));
  Ptr<IFake> fake;
  ASSERT_HR(S_OK,
            CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IFake, fake.PutVoid()));
  // Has to come before the last CoUninitialize, since the object's code goes away with the server.
  fake.Reset();
  CoUninitialize();
  EXPECT_TRUE(Loaded(COM_FAKE_SERVER));
  CoUninitialize();
  EXPECT_FALSE(Loaded(COM_FAKE_SERVER));
  ASSERT_HR(S_OK, CoInitialize(nullptr));  // for TearDown
}

// Needs no CoInitialize: the work happens in a child process, which finds the temporary registry
// through the COM_REGISTRY it inherits.
class Regsvr : public ::testing::Test {
 protected:
  com_test::ProgramRun Run(std::vector<std::string> arguments) {
    // The first argument is also the path that gets started, and PATH is not searched for it.
    arguments.insert(arguments.begin(), COM_REGSVR);
    return com_test::RunProgram(arguments, registry_.Folder().File("output"));
  }
  ScopedRegistry registry_;
};

TEST_F(Regsvr, RegistersAndUnregistersAServer) {
  const auto registered = Run({COM_FAKE_SERVER});
  EXPECT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_NE(registered.output.find("succeeded"), std::string::npos);
  EXPECT_TRUE(Snapshot().Get(com::ClassServerKey(CLSID_Fake)));
  const auto unregistered = Run({"-u", COM_FAKE_SERVER});
  EXPECT_EQ(unregistered.exitCode, 0) << unregistered.output;
  EXPECT_TRUE(Snapshot().Entries().empty());
}

TEST_F(Regsvr, SaysWhyItFailed) {
  // A regular file stands where the registry path needs a folder, so "plain/registry" can be
  // neither read nor created, even by root. That makes registering the good server fail, while the
  // other cases fail before they need a registry.
  registry_.Folder().Write("plain", "");
  const com_test::ScopedEnv blocked("COM_REGISTRY", registry_.Folder().File("plain/registry"));
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"/no/such/server.so"}, 1, "regsvr: cannot load /no/such/server.so: "},
      {{COM_PLAIN_LIBRARY}, 1, "has no entry point DllRegisterServer"},
      {{"-u", COM_PLAIN_LIBRARY}, 1, "has no entry point DllUnregisterServer"},
      {{COM_FAKE_SERVER},
       1,
       "DllRegisterServer of " COM_FAKE_SERVER " failed: 0x80040201 SELFREG_E_CLASS"},
      {{}, 2, "Usage: regsvr [--system] [-u] PATH"},
      {{"-u"}, 2, "Usage: regsvr [--system] [-u] PATH"},
      {{"one", "two"}, 2, "Usage: regsvr [--system] [-u] PATH"},
      {{"-u", "-u", COM_FAKE_SERVER}, 2, "Usage: regsvr [--system] [-u] PATH"},
      {{"--system", "--system", COM_FAKE_SERVER}, 2, "Usage: regsvr [--system] [-u] PATH"},
      {{"--other", COM_FAKE_SERVER}, 2, "Usage: regsvr [--system] [-u] PATH"},
  };
  // Exit code 1 stands for an operation that failed and 2 for a command line that was not
  // understood. The message is searched for as a part of the output, since the reason the loader
  // adds after "cannot load" depends on the system.
  for (const auto& c : cases) {
    const auto run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
