// Strings, variants, identifiers and names of the runtime.
#include <cstring>

#include "ComTestSupport.h"
#include "platform/com/Api.h"
#include "platform/com/Ptr.h"
#include "platform/com/Text.h"
#include "platform/com/Variant.h"

namespace {

// Checks the runtime's basic pieces: GUIDs as text, BSTR memory, variants, names compared without
// case, and UTF-8 conversion. The tests share no state, and each frees the strings it allocates.
// Many run a table of inputs through one function, with the malformed inputs beside the good ones,
// because the exact status or replacement text is part of what callers see.
TEST(Guid, FormatsInCapitalsWithBraces) {
  const GUID guid{0x07CCF655, 0x98E4, 0x4591, {0x9A, 0xAD, 0xA4, 0x71, 0xA3, 0x42, 0x72, 0xC9}};
  EXPECT_EQ(com::FormatGuid(guid), u"{07CCF655-98E4-4591-9AAD-A471A34272C9}");
  EXPECT_EQ(com::FormatGuid(IID_IDispatch), u"{00020400-0000-0000-C000-000000000046}");
  // The text has 38 characters and a terminator. The count returned includes the terminator, so
  // room for 39 gives 39 and room for 38 gives 0.
  OLECHAR text[39];
  EXPECT_EQ(StringFromGUID2(guid, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{07CCF655-98E4-4591-9AAD-A471A34272C9}");
  EXPECT_EQ(StringFromGUID2(guid, text, 38), 0);
}

// Letters of either case are read, but the braces, the length and the places of the hyphens are
// fixed.
TEST(Guid, ParsesTheBracedFormOnly) {
  const GUID expected{0x86E54459, 0x4914, 0x4AEE, {0x8D, 0xDA, 0x37, 0xBE, 0x90, 0x0D, 0xE4, 0x5C}};
  EXPECT_EQ(com::ParseGuid(u"{86E54459-4914-4AEE-8DDA-37BE900DE45C}"), expected);
  EXPECT_EQ(com::ParseGuid(u"{86e54459-4914-4aee-8dda-37be900de45c}"), expected);
  for (const std::u16string_view bad : {
           u"86E54459-4914-4AEE-8DDA-37BE900DE45C",     // no braces
           u"{86E54459-4914-4AEE-8DDA-37BE900DE45}",    // a digit short
           u"{86E54459-4914-4AEE-8DDA-37BE900DE45CC}",  // a digit over
           u"{86E54459-4914-4AEE-8DDA-37BE900DE45G}",   // not a hex digit
           u"{86E5445-94914-4AEE-8DDA-37BE900DE45C}",   // a hyphen out of place
           u"{86E54459-4914-4AEE-8DDA 37BE900DE45C}",   // a blank for a hyphen
           u"",
       }) {
    EXPECT_FALSE(com::ParseGuid(bad)) << com::ToUtf8(bad);
  }
  CLSID clsid;
  // The same bad text has a different status in each function: CO_E_CLASSSTRING for a class and
  // E_INVALIDARG for an interface.
  EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromString(u"{nonsense}", &clsid));
  IID iid;
  EXPECT_HR(E_INVALIDARG, IIDFromString(u"{nonsense}", &iid));
  EXPECT_HR(S_OK, IIDFromString(u"{00020400-0000-0000-C000-000000000046}", &iid));
  EXPECT_EQ(iid, IID_IDispatch);
}

TEST(Bstr, IsLengthPrefixedAndTerminated) {
  // The text holds a NUL in the middle, so its length has to be passed. Anything that measures up
  // to the first NUL would find two characters, not four.
  const std::u16string text(u"Ко\0д", 4);
  BSTR b = SysAllocStringLen(text.data(), 4);
  ASSERT_NE(b, nullptr);
  std::uint32_t prefix;
  // The length lies in the four bytes before the pointer. It is copied out because reading it
  // through a cast pointer would break the aliasing rules.
  std::memcpy(&prefix, reinterpret_cast<const char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 8u);  // bytes, without the terminator
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(SysStringByteLen(b), 8u);
  EXPECT_EQ(std::u16string(b, 4), text);
  EXPECT_EQ(b[4], u'\0');
  SysFreeString(b);

  BSTR z = SysAllocString(u"Hello");
  EXPECT_EQ(SysStringLen(z), 5u);
  EXPECT_EQ(std::u16string(z), u"Hello");
  SysFreeString(z);

  // With no source text the string still gets its length, and its three characters and the
  // terminator are all zero.
  BSTR blank = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(std::u16string(blank, 4), std::u16string(4, u'\0'));
  SysFreeString(blank);
}

// A null BSTR has length zero and may be freed, so callers need no special case for it.
TEST(Bstr, NullIsTheEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(com::Bstr().View(), u"");
}

TEST(Variant, ClearFreesWhatItOwnsAndEmpties) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"Код");
  EXPECT_HR(S_OK, VariantClear(&v));
  EXPECT_EQ(v.vt, VT_EMPTY);
  // A type that VariantClear does not know is refused, and the variant is left as it was, type
  // included.
  v.vt = 0x7FF;
  EXPECT_HR(DISP_E_BADVARTYPE, VariantClear(&v));
  EXPECT_EQ(v.vt, 0x7FF);
}

// The string handed back is the argument's own, not a copy: the table compares pointers, and text
// is freed just once, at the end. Whoever calls StringArgument must not free the result or keep it
// longer than the argument.
TEST(Variant, StringArgumentTakesStringsOnly) {
  BSTR text = SysAllocString(u"Код");
  BSTR none = nullptr;
  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_BSTR;
  inner.bstrVal = text;
  const auto make = [](VARTYPE vt, void* pointer) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    // The members of the variant share storage, so a pointer stored through byref is also read as
    // bstrVal or pbstrVal, as the type demands.
    v.byref = pointer;
    return v;
  };
  const struct {
    const char* what;
    VARIANT argument;
    HRESULT status;
    BSTR value;
  } cases[] = {
      {"string", make(VT_BSTR, text), S_OK, text},
      {"null string", make(VT_BSTR, nullptr), S_OK, nullptr},
      {"string by reference", make(VT_BSTR | VT_BYREF, &text), S_OK, text},
      {"variant by reference", make(VT_VARIANT | VT_BYREF, &inner), S_OK, text},
      {"null reference", make(VT_BSTR | VT_BYREF, nullptr), E_POINTER, nullptr},
      {"null variant reference", make(VT_VARIANT | VT_BYREF, nullptr), E_POINTER, nullptr},
      {"number", make(VT_I4, nullptr), DISP_E_TYPEMISMATCH, nullptr},
      {"empty", make(VT_EMPTY, nullptr), DISP_E_TYPEMISMATCH, nullptr},
      {"number by reference", make(VT_I4 | VT_BYREF, &none), DISP_E_TYPEMISMATCH, nullptr},
      {"unknown type", make(0x7F, nullptr), DISP_E_BADVARTYPE, nullptr},
      {"two modifiers", make(VT_BSTR | VT_BYREF | VT_ARRAY, &text), DISP_E_BADVARTYPE, nullptr},
  };
  for (const auto& c : cases) {
    // Starts as null, which is also what the refused rows expect to find afterwards.
    BSTR got = nullptr;
    EXPECT_HR(c.status, com::StringArgument(c.argument, got)) << c.what;
    EXPECT_EQ(got, c.value) << c.what;
  }
  SysFreeString(text);
}

// The pairs go beyond the basic Russian alphabet to Ё, the Ukrainian Ґ and the German Ü. Names of
// different length or with an extra underscore stay different.
TEST(Names, CompareWithoutCase) {
  const struct {
    std::u16string_view a, b;
    bool same;
  } cases[] = {
      {u"Компилировать", u"компилировать", true},
      {u"Код", u"КОД", true},
      {u"FileName", u"FILENAME", true},
      {u"Ёлка", u"ёлка", true},
      {u"Ґава", u"ґава", true},
      {u"Über", u"über", true},
      {u"Код", u"Кот", false},
      {u"Код", u"Коды", false},
      {u"FileName", u"File_Name", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(com::SameName(c.a, c.b), c.same) << com::ToUtf8(c.a) << " " << com::ToUtf8(c.b);
  }
  // The third letters decide, since the first two differ only in case. Two spellings of one name
  // are not less than each other, so an ordered container takes them for the same key.
  EXPECT_TRUE(com::NameLess()(u"абв", u"АБГ"));
  EXPECT_FALSE(com::NameLess()(u"АБВ", u"абв"));
}

// Malformed input is replaced by U+FFFD, not refused. The overlong pair C0 AF gives two
// replacements, while E2 82, the start of a sequence cut short, gives one. The emoji takes two
// UTF-16 units, so the round trip covers surrogate pairs too.
TEST(Utf8, RoundTripsAndReplacesMalformedInput) {
  const std::u16string text = u"Morlax.Ассемблер \U0001F600";
  EXPECT_EQ(com::FromUtf8(com::ToUtf8(text)), text);
  EXPECT_EQ(com::ToUtf8(u"Код"), "\xD0\x9A\xD0\xBE\xD0\xB4");
  EXPECT_EQ(com::FromUtf8("a\xFFz"), u"a\uFFFDz");
  EXPECT_EQ(com::FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(com::FromUtf8("\xE2\x82"), u"\uFFFD");        // cut short
  // Half of a surrogate pair has no UTF-8 form and becomes EF BF BD, which is U+FFFD. It is built
  // from a number because a literal may not name a lone surrogate.
  EXPECT_EQ(com::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
