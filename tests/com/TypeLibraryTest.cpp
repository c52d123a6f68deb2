// Type libraries: the text form, the objects that describe it, and reading it from files.
#include "ComTestSupport.h"
#include "platform/com/Api.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/com/TypeLibrary.h"

namespace {

using com::Bstr;
using com::Ptr;

// Most tests below read this one text, so its order matters. IShape, IPlain and Shape are types 0,
// 1 and 2, and the four IShape members take vtable slots in the order written. Shape implements
// IPlain first, so its default interface, IShape, stands at index 1 rather than 0. A line added or
// moved here shifts the indexes, slots and counts that the tests expect.
constexpr std::string_view kShapes = R"(# A library for the tests.
library Shapes 2.3 {11111111-2222-3333-4444-555555555555}
interface IShape {AAAAAAAA-0000-0000-0000-000000000001} IDispatch dual hidden
method  Draw   1
propget Name   2 out,retval BSTR* name
propput Name   2 in BSTR* name
method  Scale  3 in long factor in,optional double* by
interface IPlain {AAAAAAAA-0000-0000-0000-000000000002} IUnknown
method  Touch  7
coclass Shape {BBBBBBBB-0000-0000-0000-000000000001} creatable
implements IPlain
implements IShape default
)";

// The GUID of IShape in kShapes, which must change together with the text. The 1 that ends the
// text form is the last of the eight trailing bytes.
const GUID kShapeInterface{0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

TEST(TypeLibraryText, DescribesLibraryTypesAndMembers) {
  const com::ParsedLibrary parsed = com::ParseTypeLibrary(kShapes);
  // Stops the test here on a failed parse, since the next line dereferences the library, and
  // prints the parser's own message.
  ASSERT_TRUE(parsed.Library) << parsed.Problem;
  const com::LibraryDescription& lib = *parsed.Library;
  EXPECT_EQ(lib.Name, u"Shapes");
  EXPECT_EQ(lib.Major, 2);
  EXPECT_EQ(lib.Minor, 3);
  ASSERT_EQ(lib.Types.size(), 3u);
  const com::TypeDescription& shape = lib.Types[0];
  EXPECT_EQ(shape.Guid, kShapeInterface);
  // The slots taken before the interface's own members: three of IUnknown and four more of
  // IDispatch. IPlain derives from IUnknown directly and so has 3.
  EXPECT_EQ(shape.BaseSlots, 7);
  // The declaration says only dual and hidden; the automation and dispatchable flags are added in
  // parsing.
  EXPECT_EQ(shape.Flags,
            TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE);
  // The get and the put of Name count as two functions, though they share a name and the id 2.
  ASSERT_EQ(shape.Functions.size(), 4u);
  const com::FunctionDescription& scale = shape.Functions[3];
  EXPECT_EQ(scale.Name, u"Scale");
  EXPECT_EQ(scale.Id, 3);
  ASSERT_EQ(scale.Parameters.size(), 2u);
  EXPECT_EQ(scale.Parameters[1].Name, u"by");
  // For "double* by" the type stays VT_R8, and the pointer is told apart by a flag of its own.
  EXPECT_EQ(scale.Parameters[1].Type, VT_R8);
  EXPECT_TRUE(scale.Parameters[1].Pointer);
  EXPECT_EQ(scale.Parameters[1].Flags, PARAMFLAG_FIN | PARAMFLAG_FOPT);
  EXPECT_EQ(lib.Types[1].BaseSlots, 3);
  const com::TypeDescription& coclass = lib.Types[2];
  EXPECT_EQ(coclass.Kind, TKIND_COCLASS);
  EXPECT_EQ(coclass.Flags, TYPEFLAG_FCANCREATE);
  ASSERT_EQ(coclass.Implemented.size(), 2u);
  // An implemented interface is held as an index into Types: the second implements line names
  // IShape, which is type 0.
  EXPECT_EQ(coclass.Implemented[1].Type, 0u);
  EXPECT_TRUE(coclass.Implemented[1].Default);
  EXPECT_FALSE(coclass.Implemented[0].Default);
}

TEST(TypeLibraryText, NamesTheLineOfEachProblem) {
  constexpr std::string_view kHead = "library L 1.0 {11111111-2222-3333-4444-555555555555}\n";
  constexpr std::string_view kInterface =
      "interface I {AAAAAAAA-0000-0000-0000-000000000001} IDispatch\n";
  const struct {
    std::string text;
    std::string problem;
  } cases[] = {
      {"", "no library declaration"},
      {"interface I {AAAAAAAA-0000-0000-0000-000000000001} IDispatch\n", "line 1: library must"},
      {std::string(kHead) + "library L 1.0 {11111111-2222-3333-4444-555555555555}",
       "line 2: a second library"},
      {"library L 1 {11111111-2222-3333-4444-555555555555}", "line 1: not a version"},
      {"library L 1.0 11111111-2222-3333-4444-555555555555", "line 1: not a braced GUID"},
      {std::string(kHead) + "struct S", "line 2: unknown declaration 'struct'"},
      {std::string(kHead) + "method M 1", "line 2: a member outside an interface"},
      {std::string(kHead) + "interface I {AAAAAAAA-0000-0000-0000-000000000001} IFoo",
       "line 2: unknown base interface"},
      {std::string(kHead) + "interface I {AAAAAAAA-0000-0000-0000-000000000001} IUnknown dual",
       "line 2: a dual interface derives from IDispatch"},
      {std::string(kHead) + std::string(kInterface) + "method M x", "line 3: not a dispatch id"},
      {std::string(kHead) + std::string(kInterface) + "method M 1 in int n",
       "line 3: unknown type 'int'"},
      {std::string(kHead) + std::string(kInterface) + "method M 1 sideways long n",
       "line 3: unknown direction"},
      {std::string(kHead) + std::string(kInterface) + "method M 1 in long",
       "line 3: method NAME DISPID"},
      {std::string(kHead) + std::string(kInterface) + "propget P 1 in BSTR* v",
       "line 3: a property get ends with its retval"},
      {std::string(kHead) + std::string(kInterface) + "propget P 1 retval BSTR* v",
       "line 3: a retval parameter is an out pointer"},
      {std::string(kHead) + std::string(kInterface) + "propput P 1",
       "line 3: a property put ends with its in"},
      {std::string(kHead) + std::string(kInterface) + "method M 1\nmethod M 1",
       "line 4: member declared twice"},
      {std::string(kHead) + std::string(kInterface) + "method M 1\nmethod N 1",
       "line 4: a dispatch id names one member"},
      {std::string(kHead) + std::string(kInterface) + std::string(kInterface),
       "line 3: GUID used twice"},
      {std::string(kHead) + "coclass C {BBBBBBBB-0000-0000-0000-000000000001} creatable\n"
                            "implements I",
       "line 3: no interface 'I' declared before"},
      {std::string(kHead) + std::string(kInterface) + "implements I", "line 3: implements outside"},
  };
  for (const auto& c : cases) {
    const com::ParsedLibrary parsed = com::ParseTypeLibrary(c.text);
    EXPECT_FALSE(parsed.Library) << c.text;
    // Only the start of the message is compared, so a case may give just the line and the first
    // words. A message shorter than expected still fails.
    EXPECT_EQ(parsed.Problem.substr(0, c.problem.size()), c.problem) << c.text;
  }
}

// Builds the library afresh from kShapes for each test and takes IShape out of it by GUID. A
// failed assertion in SetUp keeps the test body from running, so the tests use both pointers
// without checking them.
class ShapesLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_HR(S_OK, com::CreateTypeLibFromText(kShapes, library_.Put()));
    ASSERT_HR(S_OK, library_->GetTypeInfoOfGuid(kShapeInterface, shape_.Put()));
  }
  Ptr<ITypeLib> library_;
  Ptr<ITypeInfo> shape_;
};

TEST_F(ShapesLibrary, DescribesTheLibrary) {
  TLIBATTR* attr = nullptr;
  ASSERT_HR(S_OK, library_->GetLibAttr(&attr));
  EXPECT_EQ(com::FormatGuid(attr->guid), u"{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(attr->wMajorVerNum, 2);
  EXPECT_EQ(attr->wMinorVerNum, 3);
  // The attributes belong to the library and are given back through it, so every field is read
  // before this call.
  library_->ReleaseTLibAttr(attr);
  EXPECT_EQ(library_->GetTypeInfoCount(), 3u);
  Bstr name;
  // Index -1 asks for the library's own name; indexes from 0 ask for a type's, and 3 is one past
  // the last.
  EXPECT_HR(S_OK, library_->GetDocumentation(-1, name.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(name.View(), u"Shapes");
  EXPECT_HR(S_OK, library_->GetDocumentation(2, name.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(name.View(), u"Shape");
  EXPECT_HR(TYPE_E_ELEMENTNOTFOUND,
            library_->GetDocumentation(3, name.Put(), nullptr, nullptr, nullptr));
  TYPEKIND kind;
  EXPECT_HR(S_OK, library_->GetTypeInfoType(2, &kind));
  EXPECT_EQ(kind, TKIND_COCLASS);
  Ptr<ITypeInfo> none;
  // IDispatch is named in the text only as a base. It is not a type declared by this library, so
  // it is not found, and the pointer stays empty.
  EXPECT_HR(TYPE_E_ELEMENTNOTFOUND, library_->GetTypeInfoOfGuid(IID_IDispatch, none.Put()));
  EXPECT_FALSE(none);
}

TEST_F(ShapesLibrary, DescribesAnInterfaceAndItsSlots) {
  TYPEATTR* attr = nullptr;
  ASSERT_HR(S_OK, shape_->GetTypeAttr(&attr));
  EXPECT_EQ(attr->guid, kShapeInterface);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  EXPECT_EQ(attr->cFuncs, 4);
  // Seven inherited slots and four members make 11 pointers.
  EXPECT_EQ(attr->cbSizeVft, 11 * sizeof(void*));
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  shape_->ReleaseTypeAttr(attr);

  // What each function should give, in declaration order. The slot is 7 plus the function's
  // position, so the put of Name, at position 2, has slot 9.
  const struct {
    MEMBERID memid;
    INVOKEKIND kind;
    int slot;
    std::vector<std::pair<VARTYPE, USHORT>> parameters;  // pointers are VT_PTR to their type
  } members[] = {
      {1, INVOKE_FUNC, 7, {}},
      {2, INVOKE_PROPERTYGET, 8, {{VT_BSTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}}},
      {2, INVOKE_PROPERTYPUT, 9, {{VT_BSTR, PARAMFLAG_FIN}}},
      {3, INVOKE_FUNC, 10, {{VT_I4, PARAMFLAG_FIN}, {VT_R8, PARAMFLAG_FIN | PARAMFLAG_FOPT}}},
  };
  for (UINT i = 0; i < 4; ++i) {
    FUNCDESC* desc = nullptr;
    ASSERT_HR(S_OK, shape_->GetFuncDesc(i, &desc));
    EXPECT_EQ(desc->memid, members[i].memid);
    EXPECT_EQ(desc->invkind, members[i].kind);
    // oVft is an offset in bytes, not a slot number: with pointers of 8 bytes, slot 8 gives 64.
    EXPECT_EQ(desc->oVft, members[i].slot * static_cast<int>(sizeof(void*)));
    // Each member returns an HRESULT, the property get too: its retval stays in the parameter list
    // as an out pointer.
    EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_HRESULT);
    // Must hold before the loop, which uses the same index in the expected parameters.
    ASSERT_EQ(desc->cParams, static_cast<SHORT>(members[i].parameters.size()));
    for (SHORT p = 0; p < desc->cParams; ++p) {
      const ELEMDESC& param = desc->lprgelemdescParam[p];
      // A pointer parameter is described in two steps: BSTR* comes as VT_PTR, whose lptdesc holds
      // VT_BSTR. The pointed-to type is compared then, and the type itself otherwise, as for "long
      // factor".
      const bool pointer = param.tdesc.vt == VT_PTR;
      EXPECT_EQ(pointer ? param.tdesc.lptdesc->vt : param.tdesc.vt, members[i].parameters[p].first);
      EXPECT_EQ(param.paramdesc.wParamFlags, members[i].parameters[p].second);
    }
    // The parameter descriptions are part of desc, so it is released only after the loop over
    // them.
    shape_->ReleaseFuncDesc(desc);
  }
  FUNCDESC* beyond = nullptr;
  EXPECT_HR(TYPE_E_ELEMENTNOTFOUND, shape_->GetFuncDesc(4, &beyond));
}

TEST_F(ShapesLibrary, FindsMembersAndParametersByName) {
  // The first name is a member and the others are its parameters, whose ids are positions from 0:
  // for Scale, "BY" gives 1 and "factor" 0, whatever the case of the letters. An unknown parameter
  // leaves the member's id in place, while an unknown member leaves every name unknown, even "by".
  const struct {
    std::vector<std::u16string> names;
    HRESULT status;
    std::vector<MEMBERID> ids;
  } cases[] = {
      {{u"draw"}, S_OK, {1}},
      {{u"NAME"}, S_OK, {2}},
      {{u"Scale", u"BY", u"factor"}, S_OK, {3, 1, 0}},
      {{u"Scale", u"nope"}, DISP_E_UNKNOWNNAME, {3, DISPID_UNKNOWN}},
      {{u"Erase", u"by"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
  };
  for (const auto& c : cases) {
    std::vector<LPOLESTR> names;
    for (const auto& name : c.names) names.push_back(const_cast<LPOLESTR>(name.c_str()));
    // Filled with 42, which no case expects, so an id that the call leaves unwritten shows up as a
    // difference.
    std::vector<MEMBERID> ids(names.size(), 42);
    EXPECT_HR(c.status,
              shape_->GetIDsOfNames(names.data(), static_cast<UINT>(names.size()), ids.data()));
    EXPECT_EQ(ids, c.ids);
  }
  BSTR names[3] = {};
  UINT count = 0;
  // Here 3 is first the dispatch id of Scale and then the room in the array. The member's name
  // comes first, then its parameters in order.
  ASSERT_HR(S_OK, shape_->GetNames(3, names, 3, &count));
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(names[0]), u"Scale");
  EXPECT_EQ(std::u16string(names[2]), u"by");
  // The strings belong to the caller. SysFreeString takes null, so unfilled places do no harm.
  for (BSTR name : names) SysFreeString(name);
  Bstr doc;
  EXPECT_HR(S_OK, shape_->GetDocumentation(2, doc.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(doc.View(), u"Name");
  // MEMBERID_NIL asks for the name of the interface itself instead of a member's.
  EXPECT_HR(S_OK, shape_->GetDocumentation(MEMBERID_NIL, doc.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(doc.View(), u"IShape");
  BOOL found = 0;
  // IsName writes the declared spelling back over the caller's text, so it needs a buffer that can
  // be written.
  std::u16string spelled = u"ishape";
  EXPECT_HR(S_OK, library_->IsName(spelled.data(), 0, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(spelled, u"IShape");
}

TEST_F(ShapesLibrary, LeadsFromAClassToItsInterfaces) {
  Ptr<ITypeInfo> coclass;
  ASSERT_HR(S_OK, library_->GetTypeInfo(2, coclass.Put()));
  INT flags = -1;
  EXPECT_HR(S_OK, coclass->GetImplTypeFlags(1, &flags));
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  EXPECT_HR(S_OK, coclass->GetImplTypeFlags(0, &flags));
  EXPECT_EQ(flags, 0);
  HREFTYPE href = 0;
  // From a class to an interface takes two calls: the index gives a handle, and the type info that
  // gave the handle turns it into the interface's type info.
  ASSERT_HR(S_OK, coclass->GetRefTypeOfImplType(1, &href));
  Ptr<ITypeInfo> interface;
  ASSERT_HR(S_OK, coclass->GetRefTypeInfo(href, interface.Put()));
  TYPEATTR* attr = nullptr;
  ASSERT_HR(S_OK, interface->GetTypeAttr(&attr));
  EXPECT_EQ(attr->guid, kShapeInterface);
  interface->ReleaseTypeAttr(attr);
  EXPECT_HR(TYPE_E_ELEMENTNOTFOUND, coclass->GetRefTypeOfImplType(2, &href));
  Ptr<ITypeLib> containing;
  UINT index = 0;
  ASSERT_HR(S_OK, interface->GetContainingTypeLib(containing.Put(), &index));
  // Compares the pointers themselves: the interface leads back to the very library object it came
  // from, not to an equal one.
  EXPECT_EQ(containing.Get(), library_.Get());
  EXPECT_EQ(index, 0u);
}

TEST_F(ShapesLibrary, RegistersTheLibraryAndItsAutomationInterfaces) {
  const com_test::ScopedRegistry scoped;
  ASSERT_HR(S_OK, RegisterTypeLib(library_.Get(), u"/opt/shapes.tlb", nullptr));
  com::Registry registry;
  // Reads the registry back through com::Registry, so that the keys are checked apart from the
  // call that wrote them.
  ASSERT_HR(S_OK, com::Registry::Load(registry));
  const GUID libid = *com::ParseGuid(u"{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(registry.Get(com::TypeLibVersionKey(libid, 2, 3)), u"Shapes");
  EXPECT_EQ(registry.Get(com::TypeLibFileKey(libid, 2, 3)), u"/opt/shapes.tlb");
  // The interface's key holds the library's GUID, which leads from an interface id to the library
  // that describes it.
  EXPECT_EQ(registry.Get(com::SubKey(com::InterfaceKey(kShapeInterface), u"TypeLib")),
            u"{11111111-2222-3333-4444-555555555555}");
  // An interface that is not for automation is not recorded.
  EXPECT_FALSE(registry.HasTree(com::InterfaceKey({0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}})));

  ASSERT_HR(S_OK, UnRegisterTypeLib(libid, 2, 3, 0, SYS_WIN64));
  ASSERT_HR(S_OK, com::Registry::Load(registry));
  // No entry may be left: unregistering takes away the interface's keys along with the library's.
  // A second try then finds nothing to remove and reports an error.
  EXPECT_TRUE(registry.Entries().empty());
  EXPECT_HR(TYPE_E_REGISTRYACCESS, UnRegisterTypeLib(libid, 2, 3, 0, SYS_WIN64));
}

TEST(LoadTypeLib, ReadsATypeLibraryFile) {
  const com_test::ScopedRegistry scoped;
  scoped.Folder().Write("shapes.tlb", std::string(kShapes));
  Ptr<ITypeLib> library;
  ASSERT_HR(S_OK,
            LoadTypeLib(com::FromUtf8(scoped.Folder().File("shapes.tlb")).c_str(), library.Put()));
  EXPECT_EQ(library->GetTypeInfoCount(), 3u);
  // A file that can be read but not parsed gives a different error from a file that is missing.
  scoped.Folder().Write("bad.tlb", "not a type library");
  EXPECT_HR(TYPE_E_UNSUPFORMAT,
            LoadTypeLib(com::FromUtf8(scoped.Folder().File("bad.tlb")).c_str(), library.Put()));
  EXPECT_HR(TYPE_E_CANTLOADLIBRARY,
            LoadTypeLib(com::FromUtf8(scoped.Folder().File("missing.tlb")).c_str(), library.Put()));
}

TEST(LoadTypeLib, ReadsTheSectionOfAServerFile) {
  Ptr<ITypeLib> library;
  ASSERT_HR(S_OK, LoadTypeLib(com::FromUtf8(COM_FAKE_SERVER).c_str(), library.Put()));
  Bstr name;
  EXPECT_HR(S_OK, library->GetDocumentation(-1, name.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(name.View(), u"FakeLibrary");
  // An ELF file without the section carries no type library.
  EXPECT_HR(TYPE_E_CANTLOADLIBRARY,
            LoadTypeLib(com::FromUtf8(COM_PLAIN_LIBRARY).c_str(), library.Put()));
  // The two checks belong together: finding .text shows that the file can be read by section, so
  // the first result means that the section is absent, not that reading failed.
  EXPECT_FALSE(com::ReadFileSection(COM_PLAIN_LIBRARY, COM_TYPE_LIBRARY_SECTION));
  EXPECT_TRUE(com::ReadFileSection(COM_PLAIN_LIBRARY, ".text"));
}

}  // namespace
