// The library as its host uses it: registered, created through the runtime, compiling through the
// slots of _Ассемблер, and let go.
#include <sys/resource.h>

#include "ServerHost.h"

// A sanitizer's allocator reports a failed allocation and stops the process.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED_ALLOCATOR true
#elif defined(__has_feature)
// Clang reports its sanitizers through __has_feature, which it expands to 0 or 1 in ordinary code
// too, so the macro can stand in a plain if.
#define SANITIZED_ALLOCATOR (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#else
#define SANITIZED_ALLOCATOR false
#endif

namespace {

using namespace com_test;

// The address space this process has mapped, in bytes.
std::size_t MappedBytes() {
  // Linux gives the figure in kB on a line of its own, and the file is read word by word until the
  // label turns up: "VmSize: 2048 kB" yields 2048 * 1024 = 2097152. The result is 0 when the file
  // cannot be read or has no such field.
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    std::size_t kilobytes = 0;
    if (field == "VmSize:" && status >> kilobytes) return kilobytes * 1024;
  }
  return 0;
}

// What fails for want of memory, each noted once; runs in a process whose address space is held to
// a little more than it has mapped already. Ends the process: 0 when everything answered as it
// should.
[[noreturn]] void RunOutOfMemory(_Ассемблер* object) {
  // Faults are gathered as text instead of through EXPECT macros: this runs in the child process
  // of a death test, and the parent sees only its exit status and its stderr.
  std::vector<std::string> faults;
  const auto expect = [&](const char* call, HRESULT expected, HRESULT actual) {
    if (actual != expected)
      faults.push_back(std::string(call) + ": " + com::DescribeStatus(actual));
  };
  // Each 48 MiB; the limit leaves room for neither.
  const std::u16string big(std::size_t{24} << 20, u'x');
  // 24 * 2^20 characters of two bytes each make 48 MiB. Both strings are allocated before the
  // limit is set, because afterwards they could not be.
  Bstr first(big), second(big);
  expect("put_Код before the limit", S_OK, PutCode(object, big));
  // Let go before the mapped size is measured. Were it freed after the limit is set, its 48 MiB
  // could serve the very copies that are meant to fail.
  first = Bstr();
  // The soft limit is 16 MiB above the present size: enough for small allocations to go on
  // working, too little for a further 48 MiB copy.
  const rlimit limit{MappedBytes() + (std::size_t{16} << 20), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) faults.push_back("setrlimit");

  BSTR out = reinterpret_cast<BSTR>(&faults);  // a caller's stale value: must come back null
  expect("get_Код", E_OUTOFMEMORY, object->get_Код(&out));
  if (out) faults.push_back("get_Код left a value");
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // The result starts as VT_EMPTY and has to be so still after the failed call, since a caller may
  // clear or read it whatever the status.
  VARIANT result;
  VariantInit(&result);
  expect("Invoke get Код", E_OUTOFMEMORY,
         object->Invoke(DISPID_Код, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                        nullptr));
  if (result.vt != VT_EMPTY) faults.push_back("Invoke left a result");
  // The argument itself already exists, so the allocation that fails here is the one the object
  // needs for a copy of its own.
  BSTR raw = second.Get();
  expect("put_Код of another", E_OUTOFMEMORY, object->put_Код(&raw));
  // A compile that runs out of memory is reported by its result window, never to the caller.
  expect("Компилировать", S_OK, object->Компилировать());

  // Nothing is left broken.
  expect("put_Код small", S_OK, PutCode(object, u"nop"));
  // A small put followed by a get shows that the earlier failures left the stored text replaceable
  // and readable while the limit still holds.
  Bstr back;
  expect("get_Код small", S_OK, object->get_Код(back.Put()));
  if (back.View() != u"nop") faults.push_back("get_Код after the limit read another text");
  // The parent accepts empty stderr only, so each line printed here both fails the test and says
  // which call went wrong.
  for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
  std::fflush(stderr);
  // _Exit runs no destructors and no exit handlers, so nothing that happens on the way out under
  // the limit can change the status. It need not flush streams either, hence the explicit flush
  // before it.
  std::_Exit(faults.empty() ? 0 : 1);
}

// The identifiers are spelled out here because clients have them built in. Tests that use the
// header's constants would follow a changed header and still pass; this one would not.
TEST(Identifiers, AreTheFixedOnes) {
  EXPECT_EQ(com::ParseGuid(u"{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}"), LIBID_Morlax);
  EXPECT_EQ(com::ParseGuid(u"{07CCF655-98E4-4591-9AAD-A471A34272C9}"), CLSID_Ассемблер);
  EXPECT_EQ(com::ParseGuid(u"{86E54459-4914-4AEE-8DDA-37BE900DE45C}"), IID__Ассемблер);
  EXPECT_EQ(std::u16string_view(ProgID_Ассемблер), u"Morlax.Ассемблер");
  EXPECT_EQ(DISPID_Компилировать, 1);
  EXPECT_EQ(DISPID_FileName, 2);
  EXPECT_EQ(DISPID_Код, 3);
}

// A plain TEST, because the fixture's SetUp would register the library. The registry of its own
// keeps whatever is registered elsewhere out of the result, and both lookups, by class id and by
// ProgID, have to fail with their own status.
TEST(UnregisteredClass, IsNotCreated) {
  const ScopedRegistry scoped;
  ASSERT_HR(S_OK, CoInitialize(nullptr));
  Ptr<_Ассемблер> object;
  EXPECT_HR(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID__Ассемблер, object.PutVoid()));
  EXPECT_FALSE(object);
  CLSID clsid;
  EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromProgID(ProgID_Ассемблер, &clsid));
  CoUninitialize();
}

using Server = ServerHost;

TEST_F(Server, RegistrationRecordsTheClassFromItsTypeLibrary) {
  // Registration is expected to record the canonical path, so the build's path is resolved the
  // same way before the two are compared.
  const std::u16string file = com::FromUtf8(std::filesystem::canonical(BRISEL_SERVER).string());
  const com::Registry registry = Snapshot();
  // A named value such as ThreadingModel is addressed as one more segment of the key's path, so
  // keys and named values fit in one table.
  const struct {
    std::u16string key, value;
  } expected[] = {
      {u"CLSID\\{07CCF655-98E4-4591-9AAD-A471A34272C9}", u"Ассемблер"},
      {u"CLSID\\{07CCF655-98E4-4591-9AAD-A471A34272C9}\\InprocServer32", file},
      {u"CLSID\\{07CCF655-98E4-4591-9AAD-A471A34272C9}\\InprocServer32\\ThreadingModel",
       u"Apartment"},
      {u"CLSID\\{07CCF655-98E4-4591-9AAD-A471A34272C9}\\ProgID", u"Morlax.Ассемблер"},
      {u"CLSID\\{07CCF655-98E4-4591-9AAD-A471A34272C9}\\TypeLib",
       u"{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}"},
      {u"CLSID\\{07CCF655-98E4-4591-9AAD-A471A34272C9}\\Version", u"1.0"},
      {u"Morlax.Ассемблер\\CLSID", u"{07CCF655-98E4-4591-9AAD-A471A34272C9}"},
      {u"Interface\\{86E54459-4914-4AEE-8DDA-37BE900DE45C}", u"_Ассемблер"},
      {u"Interface\\{86E54459-4914-4AEE-8DDA-37BE900DE45C}\\TypeLib",
       u"{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}"},
      {u"TypeLib\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\1.0", u"Morlax"},
      {u"TypeLib\\{64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}\\1.0\\0\\win64", file},
  };
  // An absent entry compares as "(missing)", which equals no expected value, so it fails under its
  // own key and the loop goes on to the rest.
  for (const auto& e : expected) {
    EXPECT_EQ(registry.Get(e.key).value_or(u"(missing)"), e.value) << com::ToUtf8(e.key);
  }
  CLSID clsid;
  // The lookup by ProgID ignores case, for Cyrillic letters as well as Latin ones.
  ASSERT_HR(S_OK, CLSIDFromProgID(u"morlax.АССЕМБЛЕР", &clsid));
  EXPECT_EQ(clsid, CLSID_Ассемблер);
}

// Code and FileName belong to the library, not to an object: two distinct objects read each
// other's puts. Each property is written through a different object, so the sharing is checked in
// both directions.
TEST_F(Server, TwoObjectsShareCodeAndFileName) {
  const Ptr<_Ассемблер> first = Create();
  const Ptr<_Ассемблер> second = Create();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_HR(S_OK, PutCode(first.Get(), u"nop"));
  EXPECT_EQ(GetCode(second.Get()), u"nop");
  EXPECT_HR(S_OK, PutFileName(second.Get(), u"/tmp/Привет.com"));
  EXPECT_EQ(GetFileName(first.Get()), u"/tmp/Привет.com");
}

TEST_F(Server, CompilesTheSampleThroughTheSlots) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  // 215 characters of text plus 17 pairs of CR LF, 34 more. Checking the input first keeps a slip
  // in the sample from looking like a fault of the assembler.
  ASSERT_EQ(SampleProgram().size(), 249u);
  const std::u16string output = com::FromUtf8(Output("Hello.com"));
  EXPECT_HR(S_OK, PutCode(object.Get(), SampleProgram()));
  EXPECT_HR(S_OK, PutFileName(object.Get(), output));
  EXPECT_HR(S_OK, object->Компилировать());
  // The bytes cover the label arithmetic too: 28 bytes of code precede "word", so with org $0100
  // the operand @word is $011C, stored low byte first as 1C 01.
  EXPECT_EQ(ReadWhole(Output("Hello.com")), kSampleBytes);
  EXPECT_EQ(GetCode(object.Get()), SampleProgram());
  EXPECT_EQ(GetFileName(object.Get()), output);
}

TEST_F(Server, CompilesTheSampleByNameThroughDispatch) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  Ptr<IDispatch> dispatch;
  ASSERT_HR(S_OK, object->QueryInterface(IID_IDispatch, dispatch.PutVoid()));

  // The name is taken by value because GetIDsOfNames wants pointers to writable characters. The
  // callers below vary the case on purpose, as names are matched without regard to it.
  const auto id = [&](std::u16string name) {
    LPOLESTR names[] = {name.data()};
    DISPID found = 0;
    EXPECT_HR(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &found));
    return found;
  };
  // Automation passes the new value of a property as a single argument named DISPID_PROPERTYPUT;
  // hence one argument and one named id. The VARIANT only borrows the string that `value` owns, so
  // it must not be cleared here, or the string would be freed twice.
  const auto put = [&](DISPID member, std::u16string_view text) {
    Bstr value(text);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = value.Get();
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    return dispatch->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                            nullptr);
  };
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const std::u16string output = com::FromUtf8(Output("Hello.com"));
  EXPECT_HR(S_OK, put(id(u"код"), SampleProgram()));
  EXPECT_HR(S_OK, put(id(u"FILENAME"), output));
  // A method without a return value has to leave the result VT_EMPTY, which also lets the same
  // VARIANT be reused for the property get below.
  VARIANT result;
  VariantInit(&result);
  EXPECT_HR(S_OK, dispatch->Invoke(id(u"Компилировать"), IID_NULL, 0, DISPATCH_METHOD, &none,
                                   &result, nullptr, nullptr));
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(ReadWhole(Output("Hello.com")), kSampleBytes);

  EXPECT_HR(S_OK, dispatch->Invoke(id(u"Код"), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                   nullptr, nullptr));
  ASSERT_EQ(result.vt, VT_BSTR);
  // The length comes from the BSTR itself and not from a search for a terminator, so a difference
  // in length shows as well.
  EXPECT_EQ(std::u16string_view(result.bstrVal, SysStringLen(result.bstrVal)), SampleProgram());
  VariantClear(&result);
}

// Errors in the source or the output path never reach the caller as a status; what tells the cases
// apart is whether a file appears and what it holds. Each case that names a file uses a path of
// its own, so one case's output cannot pass for another's.
TEST_F(Server, ACompileNeverFailsTheCaller) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  const struct {
    const char* what;
    std::u16string code;
    std::string file;  // in the test's folder, or "" for an empty FileName
    // No value means that no file may appear, while "" means that a file must exist and be empty,
    // as for the empty source. In the labels case the jump ends at offset 4 and its target is
    // offset 0, so the displacement is -4, or FC; the two labels must stay distinct for the source
    // to assemble at all.
    std::optional<std::string> written;
  } cases[] = {
      {"empty source", u"", "Empty.com", ""},
      {"unknown symbol", u"mov ax,@nowhere\r\n", "Missing.com", std::nullopt},
      {"unknown instruction", u"nop nop\r\n", "Unknown.com", std::nullopt},
      {"no file name", SampleProgram(), "", std::nullopt},
      {"no such folder", SampleProgram(), "no/such/folder/Hello.com", std::nullopt},
      // Characters that the code page lacks are characters of their own, out of range as values.
      {"labels outside the code page", u"a\u2603: nop\r\na\u2605: nop\r\njmp @a\u2603\r\n",
       "Labels.com", "\x90\x90\xEB\xFC"},
      {"a literal outside the code page", u"mov al,\"\u2603\"\r\n", "Range.com", std::nullopt},
  };
  for (const auto& c : cases) {
    // An empty name stays empty instead of turning into the path of the folder. With no path to
    // look at, that case checks the status alone.
    const std::string file = c.file.empty() ? "" : Output(c.file);
    ASSERT_HR(S_OK, PutCode(object.Get(), c.code));
    ASSERT_HR(S_OK, PutFileName(object.Get(), com::FromUtf8(file)));
    EXPECT_HR(S_OK, object->Компилировать()) << c.what;
    EXPECT_EQ(!file.empty() && std::filesystem::exists(file), c.written.has_value()) << c.what;
    if (c.written) {
      EXPECT_EQ(ReadWhole(file), *c.written) << c.what;
    }
  }
}

// As a client written in C sees it: a pointer to a table of functions that take the object first.
TEST_F(Server, IsCallableThroughItsTableOfOperations) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  void* self = object.Get();
  // The object's first word points to its table. Slots 0 to 2 are those of IUnknown, 3 to 6 those
  // of IDispatch, and the interface's own begin at 7, with each put ahead of its get. Reordering
  // the declarations in the interface would break clients that call by slot, and this test with
  // them.
  void** table = *static_cast<void***>(self);
  using Release = ULONG (*)(void*);
  using AddRef = ULONG (*)(void*);
  using Compile = HRESULT (*)(void*);
  using Property = HRESULT (*)(void*, BSTR*);
  // Create holds the one reference, so AddRef answers 2 and Release goes back to 1; the object
  // stays alive for the calls below.
  EXPECT_EQ(reinterpret_cast<AddRef>(table[1])(self), 2u);
  EXPECT_EQ(reinterpret_cast<Release>(table[2])(self), 1u);

  const std::u16string output = com::FromUtf8(Output("Hello.com"));
  Bstr code(SampleProgram());
  Bstr file(output);
  BSTR raw = code.Get();
  EXPECT_HR(S_OK, reinterpret_cast<Property>(table[10])(self, &raw));  // put_Код
  raw = file.Get();
  EXPECT_HR(S_OK, reinterpret_cast<Property>(table[8])(self, &raw));  // put_FileName
  EXPECT_HR(S_OK, reinterpret_cast<Compile>(table[7])(self));         // Компилировать
  EXPECT_EQ(ReadWhole(Output("Hello.com")), kSampleBytes);
  Bstr back;
  EXPECT_HR(S_OK, reinterpret_cast<Property>(table[11])(self, back.Put()));  // get_Код
  EXPECT_EQ(back.View(), SampleProgram());
  EXPECT_HR(S_OK, reinterpret_cast<Property>(table[9])(self, back.Put()));  // get_FileName
  EXPECT_EQ(back.View(), output);
}

TEST_F(Server, KeepsStringsWhole) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  // The length is given because a constructor from a bare pointer would stop at the NUL: 8
  // characters, the NUL and 3 more make 12.
  const std::u16string withNul(u"mov al,1\0nop", 12);
  EXPECT_HR(S_OK, PutCode(object.Get(), withNul));
  EXPECT_EQ(GetCode(object.Get()), withNul);
  // A null BSTR is a valid empty string, unlike a null pointer to a BSTR, which the property calls
  // refuse with E_POINTER.
  BSTR empty = nullptr;  // the empty string
  EXPECT_HR(S_OK, object->put_Код(&empty));
  EXPECT_EQ(GetCode(object.Get()), u"");
  // The put copies: freeing the caller's string changes nothing.
  {
    Bstr value(u"org $0100");
    BSTR raw = value.Get();
    ASSERT_HR(S_OK, object->put_FileName(&raw));
  }
  EXPECT_EQ(GetFileName(object.Get()), u"org $0100");
  // The get hands out a fresh copy each time.
  Bstr one, two;
  ASSERT_HR(S_OK, object->get_FileName(one.Put()));
  ASSERT_HR(S_OK, object->get_FileName(two.Put()));
  EXPECT_NE(one.Get(), two.Get());
}

TEST_F(Server, AnswersToItsInterfacesOnly) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  // COM identifies an object by its IUnknown pointer: asked through whichever interface, it must
  // come back the same. The loop compares every granted interface against this one.
  Ptr<IUnknown> identity;
  ASSERT_HR(S_OK, object->QueryInterface(IID_IUnknown, identity.PutVoid()));
  // The last two ids name the library and the class, not interfaces, so they are refused like any
  // foreign id. A refused query must also leave the caller's pointer null.
  const struct {
    const IID& iid;
    HRESULT status;
  } cases[] = {
      {IID_IUnknown, S_OK},
      {IID_IDispatch, S_OK},
      {IID__Ассемблер, S_OK},
      {IID_IClassFactory, E_NOINTERFACE},
      {IID_ITypeInfo, E_NOINTERFACE},
      {LIBID_Morlax, E_NOINTERFACE},
      {CLSID_Ассемблер, E_NOINTERFACE},
  };
  for (const auto& c : cases) {
    Ptr<IUnknown> asked;
    EXPECT_HR(c.status, object->QueryInterface(c.iid, asked.PutVoid()));
    EXPECT_EQ(static_cast<bool>(asked), c.status == S_OK);
    if (asked) {
      Ptr<IUnknown> back;
      ASSERT_HR(S_OK, asked->QueryInterface(IID_IUnknown, back.PutVoid()));
      EXPECT_EQ(back.Get(), identity.Get());
    }
  }
}

TEST_F(Server, RefusesNullPointers) {
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  std::u16string name = u"Код";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  Ptr<IClassFactory> factory;
  ASSERT_HR(S_OK, CoGetClassObject(CLSID_Ассемблер, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.PutVoid()));
  // The calls are made while the table is being initialized, in the order written; the loop
  // afterwards only compares their statuses.
  const struct {
    const char* call;
    HRESULT status;
  } cases[] = {
      {"put_Код", object->put_Код(nullptr)},
      {"get_Код", object->get_Код(nullptr)},
      {"put_FileName", object->put_FileName(nullptr)},
      {"get_FileName", object->get_FileName(nullptr)},
      {"QueryInterface", object->QueryInterface(IID_IUnknown, nullptr)},
      {"GetTypeInfoCount", object->GetTypeInfoCount(nullptr)},
      {"GetTypeInfo", object->GetTypeInfo(0, 0, nullptr)},
      {"GetIDsOfNames names", object->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id)},
      {"GetIDsOfNames ids", object->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr)},
      {"Invoke",
       object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr)},
      {"CreateInstance", factory->CreateInstance(nullptr, IID__Ассемблер, nullptr)},
      {"QueryInterface of the factory", factory->QueryInterface(IID_IUnknown, nullptr)},
  };
  for (const auto& c : cases) EXPECT_HR(E_POINTER, c.status) << c.call;
}

TEST_F(Server, AnswersARunOutOfMemoryWithAStatus) {
  if (SANITIZED_ALLOCATOR) {
    GTEST_SKIP() << "a sanitizer's allocator stops the process instead of failing an allocation";
  }
  const Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  ASSERT_HR(S_OK, PutFileName(object.Get(), com::FromUtf8(Output("Big.com"))));
  // The limit is set in a child process, so the address space of the remaining tests is untouched.
  // The pattern "^$" requires that the child print nothing to stderr.
  EXPECT_EXIT(RunOutOfMemory(object.Get()), testing::ExitedWithCode(0), "^$");
}

TEST_F(Server, TheFactoryCreatesAndCountsLocks) {
  Ptr<IClassFactory> factory;
  ASSERT_HR(S_OK, CoGetClassObject(CLSID_Ассемблер, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.PutVoid()));
  Ptr<IUnknown> object;
  Ptr<IUnknown> outer;
  ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, outer.PutVoid()));
  // A non-null outer object asks for aggregation, which the class refuses. Any live object serves
  // as the outer one.
  EXPECT_HR(CLASS_E_NOAGGREGATION,
            factory->CreateInstance(outer.Get(), IID_IUnknown, object.PutVoid()));
  EXPECT_HR(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_ITypeLib, object.PutVoid()));
  EXPECT_FALSE(object);
  // The lock count does not go below zero: an unlock without a lock is an error, both before the
  // first lock and again once the pair below has balanced.
  EXPECT_HR(E_UNEXPECTED, factory->LockServer(0));  // no lock to release
  EXPECT_HR(S_OK, factory->LockServer(1));
  EXPECT_HR(S_OK, factory->LockServer(0));
  EXPECT_HR(E_UNEXPECTED, factory->LockServer(0));

  // A class that the registry gives to the library but that the library does not have.
  const CLSID other{0x07CCF655, 0x98E4, 0x4591, {0x9A, 0xAD, 0xA4, 0x71, 0xA3, 0x42, 0x72, 0xCA}};
  ASSERT_HR(S_OK, com::Registry::Change([&](com::Registry& registry) {
              return registry.Set(com::ClassServerKey(other), com::FromUtf8(BRISEL_SERVER));
            }));
  EXPECT_HR(CLASS_E_CLASSNOTAVAILABLE, CoGetClassObject(other, CLSCTX_INPROC_SERVER, nullptr,
                                                        IID_IClassFactory, factory.PutVoid()));
}

// Objects, type descriptions, factories and locks each keep the library in use. They are released
// one at a time, with a question after each step, so that every kind is seen to hold the library
// by itself.
TEST_F(Server, CanUnloadOnlyWhenNoObjectAndNoLockIsLeft) {
  Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  EXPECT_HR(S_FALSE, CanUnloadNow());
  Ptr<ITypeInfo> info;
  ASSERT_HR(S_OK, object->GetTypeInfo(0, 0, info.Put()));
  Ptr<IClassFactory> factory;
  ASSERT_HR(S_OK, CoGetClassObject(CLSID_Ассемблер, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.PutVoid()));
  object.Reset();
  EXPECT_HR(S_FALSE, CanUnloadNow());  // the type description and the factory live
  info.Reset();
  EXPECT_HR(S_FALSE, CanUnloadNow());  // the factory lives
  ASSERT_HR(S_OK, factory->LockServer(1));
  factory.Reset();
  EXPECT_HR(S_FALSE, CanUnloadNow());  // locked
  // The lock outlives the factory that took it, and a newly obtained factory can release it: the
  // count belongs to the library and not to one factory.
  ASSERT_HR(S_OK, CoGetClassObject(CLSID_Ассемблер, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.PutVoid()));
  ASSERT_HR(S_OK, factory->LockServer(0));
  factory.Reset();
  EXPECT_HR(S_OK, CanUnloadNow());
}

// The shared text lives as long as the loaded library does, so a real unload has to discard it.
// The object must be released first, since a live one keeps the library from being freed.
TEST_F(Server, AfterUnloadingStartsFromTheLoadTimeValues) {
  Ptr<_Ассемблер> object = Create();
  ASSERT_TRUE(object);
  ASSERT_HR(S_OK, PutCode(object.Get(), u"nop"));
  object.Reset();
  ASSERT_HR(S_OK, CanUnloadNow());
  CoFreeUnusedLibraries();
  // An assertion, since with the library still loaded the final check would say nothing about a
  // fresh load.
  ASSERT_FALSE(Loaded(BRISEL_SERVER));
  object = Create();
  ASSERT_TRUE(object);
  EXPECT_EQ(GetCode(object.Get()), u"");
}

TEST_F(Server, UnregisteringRemovesEveryRecord) {
  const com::EntryCall call = com::CallServerEntry(BRISEL_SERVER, "DllUnregisterServer");
  EXPECT_HR(S_OK, call.result);
  // The test's registry held nothing but this library's records, so an empty one proves that no
  // key was left behind.
  EXPECT_TRUE(Snapshot().Entries().empty());
  Ptr<_Ассемблер> object;
  EXPECT_HR(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID__Ассемблер, object.PutVoid()));
  CLSID clsid;
  EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromProgID(ProgID_Ассемблер, &clsid));
  // Unregistering again with nothing left to remove still succeeds.
  EXPECT_HR(S_OK, com::CallServerEntry(BRISEL_SERVER, "DllUnregisterServer").result);
}

TEST_F(Server, RegsvrRegistersAndUnregistersTheLibrary) {
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), COM_REGSVR);
    return RunProgram(arguments, Output("regsvr.txt"));
  };
  // SetUp has already registered the library, so removal comes first; otherwise the later
  // registration would prove nothing. The change is made by another program and must be visible to
  // this process at its next call.
  const ProgramRun removed = run({"-u", BRISEL_SERVER});
  EXPECT_EQ(removed.exitCode, 0) << removed.output;
  Ptr<_Ассемблер> object;
  EXPECT_HR(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID__Ассемблер, object.PutVoid()));
  const ProgramRun added = run({BRISEL_SERVER});
  EXPECT_EQ(added.exitCode, 0) << added.output;
  EXPECT_TRUE(Create());
}

}  // namespace
