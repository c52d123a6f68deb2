// _Ассемблер by name: its type description, its names, and what Invoke does with bad arguments.
#include "ServerHost.h"

namespace {

using namespace com_test;

// Drives the server's object through IDispatch: its type description, the lookup of names, and
// calls by member number. Each test gets a fresh object from the host and asks it for IDispatch,
// and both pointers are released before the host is torn down. The expected members stand in one
// table, against which the description is checked twice, once from the object and once from the
// server's library file. The Invoke tests set or read the same properties through helpers that
// take the object itself, to see what a call really changed.
class Dispatch : public ServerHost {
 protected:
  void SetUp() override {
    ServerHost::SetUp();
    object_ = Create();
    // The next line calls through this pointer, so an empty one has to end the setup here.
    ASSERT_TRUE(object_);
    ASSERT_HR(S_OK, object_->QueryInterface(IID_IDispatch, dispatch_.PutVoid()));
  }
  // The pointers are emptied by hand because members are destroyed only after TearDown, when the
  // host would already be gone.
  void TearDown() override {
    dispatch_.Reset();
    object_.Reset();
    ServerHost::TearDown();
  }

  Ptr<_Ассемблер> object_;
  Ptr<IDispatch> dispatch_;
};

// The members of _Ассемблер in slot order, after the seven of IDispatch.
const struct {
  const char16_t* name;
  // The put and the get of a property share one number and differ only in kind.
  MEMBERID memid;
  INVOKEKIND kind;
  // Slots count from zero. The three methods of IUnknown and the four that IDispatch adds take 0
  // to 6, so the first member is at 7.
  int slot;
  USHORT parameterFlags;  // of its one BSTR* parameter, when it has one
} kMembers[] = {
    {u"Компилировать", 1, INVOKE_FUNC, 7, 0},
    {u"FileName", 2, INVOKE_PROPERTYPUT, 8, PARAMFLAG_FIN},
    {u"FileName", 2, INVOKE_PROPERTYGET, 9, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
    {u"Код", 3, INVOKE_PROPERTYPUT, 10, PARAMFLAG_FIN},
    {u"Код", 3, INVOKE_PROPERTYGET, 11, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
};

// A failed ASSERT ends only this function, and the test that called it goes on.
void ExpectInterfaceDescription(ITypeInfo* info) {
  TYPEATTR* attr = nullptr;
  ASSERT_HR(S_OK, info->GetTypeAttr(&attr));
  EXPECT_EQ(attr->guid, IID__Ассемблер);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  // Only these three flags are compared, so others may be set without failing the check.
  EXPECT_EQ(attr->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FOLEAUTOMATION),
            TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FOLEAUTOMATION);
  EXPECT_EQ(attr->cFuncs, 5);
  // Seven inherited slots and five members make 12, or 96 bytes with pointers of eight bytes.
  EXPECT_EQ(attr->cbSizeVft, 12 * sizeof(void*));
  // An attribute block goes back to the type info that gave it. The same holds for the function
  // descriptions below.
  info->ReleaseTypeAttr(attr);
  for (UINT i = 0; i < 5; ++i) {
    // One index serves both the type info and the table, so the functions must be described in
    // slot order.
    const auto& member = kMembers[i];
    FUNCDESC* desc = nullptr;
    ASSERT_HR(S_OK, info->GetFuncDesc(i, &desc));
    EXPECT_EQ(desc->memid, member.memid);
    EXPECT_EQ(desc->invkind, member.kind);
    // The offset is in bytes, not slots: slot 8 is at 64 when a pointer has eight bytes.
    EXPECT_EQ(desc->oVft, member.slot * static_cast<int>(sizeof(void*)));
    EXPECT_EQ(desc->elemdescFunc.tdesc.vt, VT_HRESULT);
    // Must stop here on a mismatch, since the parameter array is read next on the strength of this
    // count.
    ASSERT_EQ(desc->cParams, member.kind == INVOKE_FUNC ? 0 : 1);
    if (desc->cParams == 1) {
      const ELEMDESC& parameter = desc->lprgelemdescParam[0];
      EXPECT_EQ(parameter.tdesc.vt, VT_PTR);
      // The put takes a pointer to a string just as the get does, so this check serves both, and
      // only the parameter flags tell them apart.
      EXPECT_EQ(parameter.tdesc.lptdesc->vt, VT_BSTR);
      EXPECT_EQ(parameter.paramdesc.wParamFlags, member.parameterFlags);
    }
    info->ReleaseFuncDesc(desc);
    Bstr name;
    EXPECT_HR(S_OK, info->GetDocumentation(member.memid, name.Put(), nullptr, nullptr, nullptr));
    EXPECT_EQ(name.View(), member.name);
  }
}

TEST_F(Dispatch, DescribesItselfFromTheTypeLibrary) {
  UINT count = 0;
  EXPECT_HR(S_OK, dispatch_->GetTypeInfoCount(&count));
  EXPECT_EQ(count, 1u);
  Ptr<ITypeInfo> info;
  // There is one type info, at index 0, so 1 is the first index out of range. The pointer must
  // stay empty after the refusal.
  EXPECT_HR(DISP_E_BADINDEX, dispatch_->GetTypeInfo(1, 0, info.Put()));
  EXPECT_FALSE(info);
  ASSERT_HR(S_OK, dispatch_->GetTypeInfo(0, 0, info.Put()));
  ExpectInterfaceDescription(info.Get());

  Ptr<ITypeLib> library;
  ASSERT_HR(S_OK, info->GetContainingTypeLib(library.Put(), nullptr));
  TLIBATTR* attr = nullptr;
  ASSERT_HR(S_OK, library->GetLibAttr(&attr));
  EXPECT_EQ(attr->guid, LIBID_Morlax);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attr);
  Bstr name;
  // The index -1 asks for the name of the library itself and not of a type in it.
  EXPECT_HR(S_OK, library->GetDocumentation(-1, name.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(name.View(), u"Morlax");
}

// Loads the type library from the server's file without asking the object, and holds its interface
// to the same table. The class is then followed to its default interface.
TEST_F(Dispatch, TheLibraryFileCarriesTheSameTypeLibrary) {
  Ptr<ITypeLib> library;
  ASSERT_HR(S_OK, LoadTypeLib(com::FromUtf8(BRISEL_SERVER).c_str(), library.Put()));
  Ptr<ITypeInfo> interface;
  ASSERT_HR(S_OK, library->GetTypeInfoOfGuid(IID__Ассемблер, interface.Put()));
  ExpectInterfaceDescription(interface.Get());

  Ptr<ITypeInfo> coclass;
  ASSERT_HR(S_OK, library->GetTypeInfoOfGuid(CLSID_Ассемблер, coclass.Put()));
  TYPEATTR* attr = nullptr;
  ASSERT_HR(S_OK, coclass->GetTypeAttr(&attr));
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
  EXPECT_EQ(attr->cImplTypes, 1);
  coclass->ReleaseTypeAttr(attr);
  INT flags = 0;
  EXPECT_HR(S_OK, coclass->GetImplTypeFlags(0, &flags));
  // Compared as a whole: the one interface is the default, and it is neither a source of events
  // nor restricted.
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  HREFTYPE href = 0;
  // The way from the class to its interface has two steps, an index to a reference and the
  // reference to a type info. The reference has meaning only for the type info that issued it.
  ASSERT_HR(S_OK, coclass->GetRefTypeOfImplType(0, &href));
  Ptr<ITypeInfo> byDefault;
  ASSERT_HR(S_OK, coclass->GetRefTypeInfo(href, byDefault.Put()));
  Bstr name;
  EXPECT_HR(S_OK, byDefault->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(name.View(), u"_Ассемблер");
  EXPECT_HR(S_OK, coclass->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr));
  EXPECT_EQ(name.View(), u"Ассемблер");
}

// The first name is the member and any after it are its parameters, numbered from 0, so "Код" with
// "VALUE" gives 3 and 0. One unknown name fails the call, but the names that were found still get
// their numbers. When the member itself is unknown its parameters cannot be found either, even
// "value".
TEST_F(Dispatch, FindsNamesWithoutRegardToCase) {
  const struct {
    std::vector<std::u16string> names;
    HRESULT status;
    std::vector<DISPID> ids;
  } cases[] = {
      {{u"Компилировать"}, S_OK, {1}},
      {{u"КОМПИЛИРОВАТЬ"}, S_OK, {1}},
      {{u"filename"}, S_OK, {2}},
      {{u"код"}, S_OK, {3}},
      {{u"Код", u"VALUE"}, S_OK, {3, 0}},
      {{u"Собрать"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
      {{u"Код "}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
      {{u"QueryInterface"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
      {{u"Код", u"нет"}, DISP_E_UNKNOWNNAME, {3, DISPID_UNKNOWN}},
      {{u"нет", u"value"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
  };
  for (const auto& c : cases) {
    std::vector<LPOLESTR> names;
    // The call takes pointers to writable text, hence the cast. They point into the table's own
    // strings, which outlive the call.
    for (const auto& name : c.names) names.push_back(const_cast<LPOLESTR>(name.c_str()));
    // Filled with 42, which no row expects, so an entry the call never wrote shows up as a
    // difference.
    std::vector<DISPID> ids(names.size(), 42);
    EXPECT_HR(c.status, dispatch_->GetIDsOfNames(IID_NULL, names.data(),
                                                 static_cast<UINT>(names.size()), 0, ids.data()))
        << com::ToUtf8(c.names[0]);
    EXPECT_EQ(ids, c.ids) << com::ToUtf8(c.names[0]);
  }
  std::u16string name = u"Код";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  // The interface argument is reserved and has to be IID_NULL. Any other is refused before the
  // names matter.
  EXPECT_HR(DISP_E_UNKNOWNINTERFACE, dispatch_->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id));
  EXPECT_HR(E_INVALIDARG, dispatch_->GetIDsOfNames(IID_NULL, names, 0, 0, &id));
}

// An argument list for Invoke that owns what it points to.
struct Arguments {
  std::vector<VARIANT> values;
  std::vector<DISPID> named;
  // The result points into the two vectors, so it holds only while this object lives and neither
  // vector changes. An empty list is passed as a null pointer with a count of zero.
  DISPPARAMS Params() {
    return {values.empty() ? nullptr : values.data(), named.empty() ? nullptr : named.data(),
            static_cast<UINT>(values.size()), static_cast<UINT>(named.size())};
  }
};

// Makes a variant that borrows its pointer, so it must not be cleared while the string belongs to
// someone else. Left out, the pointer is null, which is how the table below gets its null
// reference.
VARIANT Value(VARTYPE vt, void* pointer = nullptr) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  v.byref = pointer;
  return v;
}

// Each row must return its own status, leave the result empty and leave the code at "nop". A put
// needs exactly one argument, and it must be named DISPID_PROPERTYPUT: without a name it is
// DISP_E_PARAMNOTOPTIONAL, while under the name 0 it is DISP_E_PARAMNOTFOUND at argument 0.
TEST_F(Dispatch, AnswersBadArgumentsWithTheirStatusAndChangesNothing) {
  ASSERT_HR(S_OK, PutCode(object_.Get(), u"nop"));
  Bstr text(u"int $20");
  const VARIANT string = Value(VT_BSTR, text.Get());
  const struct {
    const char* what;
    DISPID member;
    WORD flags;
    Arguments arguments;
    HRESULT status;
    UINT argErr;  // where the bad argument is, when one is; 99 when none is named
  } cases[] = {
      {"unknown member", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"member zero", DISPID_VALUE, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"put of the method",
       1,
       DISPATCH_PROPERTYPUT,
       {{string}, {DISPID_PROPERTYPUT}},
       DISP_E_MEMBERNOTFOUND,
       99},
      {"get of the method", 1, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"property as a method", 3, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"put by reference",
       3,
       DISPATCH_PROPERTYPUTREF,
       {{string}, {DISPID_PROPERTYPUT}},
       DISP_E_MEMBERNOTFOUND,
       99},
      {"no flags", 3, 0, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"method with an argument", 1, DISPATCH_METHOD, {{string}, {}}, DISP_E_BADPARAMCOUNT, 99},
      {"get with an argument", 3, DISPATCH_PROPERTYGET, {{string}, {}}, DISP_E_BADPARAMCOUNT, 99},
      {"put without a value", 3, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT, 99},
      {"put with two values",
       3,
       DISPATCH_PROPERTYPUT,
       {{string, string}, {DISPID_PROPERTYPUT}},
       DISP_E_BADPARAMCOUNT,
       99},
      {"put of an unnamed value",
       3,
       DISPATCH_PROPERTYPUT,
       {{string}, {}},
       DISP_E_PARAMNOTOPTIONAL,
       99},
      {"put of a value named otherwise",
       3,
       DISPATCH_PROPERTYPUT,
       {{string}, {0}},
       DISP_E_PARAMNOTFOUND,
       0},
      {"put of a number",
       3,
       DISPATCH_PROPERTYPUT,
       {{Value(VT_I4)}, {DISPID_PROPERTYPUT}},
       DISP_E_TYPEMISMATCH,
       0},
      {"put of nothing",
       2,
       DISPATCH_PROPERTYPUT,
       {{Value(VT_EMPTY)}, {DISPID_PROPERTYPUT}},
       DISP_E_TYPEMISMATCH,
       0},
      {"put of an unknown type",
       3,
       DISPATCH_PROPERTYPUT,
       {{Value(0x7FF)}, {DISPID_PROPERTYPUT}},
       DISP_E_BADVARTYPE,
       0},
      {"put through a null reference",
       3,
       DISPATCH_PROPERTYPUT,
       {{Value(VT_BSTR | VT_BYREF)}, {DISPID_PROPERTYPUT}},
       E_POINTER,
       0},
      {"more names than arguments",
       3,
       DISPATCH_PROPERTYGET,
       {{}, {DISPID_PROPERTYPUT}},
       E_INVALIDARG,
       99},
  };
  for (const auto& c : cases) {
    // Copied because the row is constant, while the parameters need pointers to values that may be
    // written.
    Arguments arguments = c.arguments;
    DISPPARAMS params = arguments.Params();
    VARIANT result = Value(VT_EMPTY);
    // No argument list here is that long, so a 99 that is still there shows that the call named no
    // argument.
    UINT argErr = 99;
    EXPECT_HR(c.status,
              dispatch_->Invoke(c.member, IID_NULL, 0, c.flags, &params, &result, nullptr, &argErr))
        << c.what;
    EXPECT_EQ(argErr, c.argErr) << c.what;
    EXPECT_EQ(result.vt, VT_EMPTY) << c.what;
    EXPECT_EQ(GetCode(object_.Get()), u"nop") << c.what;
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_HR(DISP_E_UNKNOWNINTERFACE, dispatch_->Invoke(3, IID_IDispatch, 0, DISPATCH_PROPERTYGET,
                                                       &none, nullptr, nullptr, nullptr));
  // Claims one argument but has no array to hold it, which must be answered with a status and not
  // read.
  DISPPARAMS dangling{nullptr, nullptr, 1, 0};
  EXPECT_HR(E_POINTER, dispatch_->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dangling, nullptr,
                                         nullptr, nullptr));
}

TEST_F(Dispatch, TakesTheValueOfAPutInEveryStringForm) {
  Bstr text(u"int $20");
  // Passing a string by reference needs a variable that holds it. This one and the variant below
  // are pointed to by the rows, so they must live until the last call.
  BSTR raw = text.Get();
  VARIANT inner = Value(VT_BSTR, text.Get());
  const struct {
    const char* what;
    VARIANT value;
    // Put together with put by reference is accepted and acts as a plain put, though put by
    // reference alone is refused in the table above.
    WORD flags;
  } cases[] = {
      {"string", Value(VT_BSTR, text.Get()), DISPATCH_PROPERTYPUT},
      {"string by reference", Value(VT_BSTR | VT_BYREF, &raw), DISPATCH_PROPERTYPUT},
      {"variant by reference", Value(VT_VARIANT | VT_BYREF, &inner), DISPATCH_PROPERTYPUT},
      {"put or put by reference", Value(VT_BSTR, text.Get()),
       DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF},
  };
  for (const auto& c : cases) {
    // The code is set back before each row. Otherwise a call that stored nothing would pass on the
    // value left by the row before it.
    ASSERT_HR(S_OK, PutCode(object_.Get(), u"nop"));
    Arguments arguments{{c.value}, {DISPID_PROPERTYPUT}};
    DISPPARAMS params = arguments.Params();
    EXPECT_HR(S_OK, dispatch_->Invoke(DISPID_Код, IID_NULL, 0, c.flags, &params, nullptr, nullptr,
                                      nullptr))
        << c.what;
    EXPECT_EQ(GetCode(object_.Get()), u"int $20") << c.what;
  }
}

// Some callers cannot tell a property from a method without arguments and send both flags, which
// must read the property. The method flag alone is refused for a property, as the table of bad
// arguments shows.
TEST_F(Dispatch, ReadsAPropertyAsAGetOrAsAGetOrMethod) {
  ASSERT_HR(S_OK, PutFileName(object_.Get(), u"/tmp/out.com"));
  // Combining two flags gives an int, so it is cast back: the values of a braced list must share
  // one type.
  for (const WORD flags : {DISPATCH_PROPERTYGET, WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET)}) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result = Value(VT_EMPTY);
    ASSERT_HR(S_OK, dispatch_->Invoke(DISPID_FileName, IID_NULL, 0, flags, &none, &result, nullptr,
                                      nullptr));
    // Has to hold before bstrVal is read, because the pointer means nothing under another type.
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result.bstrVal), u"/tmp/out.com");
    // The string returned belongs to the caller, and clearing the variant frees it.
    VariantClear(&result);
    // Without a place for the result the call still succeeds.
    EXPECT_HR(S_OK, dispatch_->Invoke(DISPID_FileName, IID_NULL, 0, flags, &none, nullptr, nullptr,
                                      nullptr));
  }
}

}  // namespace
