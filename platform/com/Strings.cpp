// Length-prefixed strings, variants and the text form of identifiers.
#include <cstdlib>
#include <cstring>

#include "platform/com/Api.h"
#include "platform/com/Guarded.h"
#include "platform/com/Text.h"
#include "platform/com/Variant.h"

namespace {

// The byte count lies directly before the text, and a BSTR points just past it. Allocation,
// freeing and length lookup must all use this same offset.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// Largest length whose whole block still fits in 32 bits: (4294967295 - 4 - 2) / 2 = 2147483644
// characters, so the byte count below cannot wrap.
constexpr UINT kMaxLength = (0xFFFFFFFFu - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR);

}  // namespace

// The length ends at the first NUL, so text with a NUL inside must go through SysAllocStringLen.
// Empty text still gets a block of its own and is not null.
BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

// For u"ab" the block is 4 bytes of prefix holding 4, 4 bytes of text and a 2-byte terminator that
// the prefix does not count. A null source gives a zeroed string of the requested length, for the
// caller to fill.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (ui > kMaxLength) return nullptr;
  const std::uint32_t bytes = ui * static_cast<std::uint32_t>(sizeof(OLECHAR));
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  auto* text = reinterpret_cast<OLECHAR*>(block + kPrefix);
  if (strIn) {
    std::memcpy(text, strIn, bytes);
  } else {
    std::memset(text, 0, bytes);
  }
  text[ui] = u'\0';
  return text;
}

// Steps back to the address malloc returned, so only a pointer from the allocators above may come
// here.
void SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(reinterpret_cast<unsigned char*>(bstrString) - kPrefix);
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(bstr) - kPrefix, kPrefix);
  return bytes;
}

UINT SysStringLen(BSTR pbstr) {
  return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof *pvarg);
  pvarg->vt = VT_EMPTY;
}

// A type that is refused leaves the variant untouched, with nothing released.
HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  if (!com::IsKnownVarType(pvarg->vt)) return DISP_E_BADVARTYPE;
  // Arrays and records are not supported here, so a variant never owns one.
  if ((pvarg->vt & VT_ARRAY) || pvarg->vt == VT_RECORD) return DISP_E_BADVARTYPE;
  // The by-reference flag is part of vt, so VT_BSTR | VT_BYREF matches no case here and the string
  // it points to stays with its owner.
  switch (pvarg->vt) {
    case VT_BSTR:
      SysFreeString(pvarg->bstrVal);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    default:
      break;
  }
  // Resetting the variant keeps a second clear from releasing the same value again.
  VariantInit(pvarg);
  return S_OK;
}

// The count returned includes the terminator: the 38 characters of a GUID need cchMax of at least
// 39 and give 39. A smaller or null buffer gives 0 and is not written to.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  int written = 0;
  com::Guarded([&] {
    const std::u16string text = com::FormatGuid(rguid);
    if (!lpsz || cchMax <= static_cast<int>(text.size())) return S_OK;
    std::memcpy(lpsz, text.data(), text.size() * sizeof(OLECHAR));
    lpsz[text.size()] = u'\0';
    written = static_cast<int>(text.size()) + 1;
    return S_OK;
  });
  return written;
}

// Differs from IIDFromString only in the status for malformed text; in both, the output is written
// only on success.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!lpsz || !pclsid) return E_POINTER;
  const auto guid = com::ParseGuid(lpsz);
  if (!guid) return CO_E_CLASSSTRING;
  *pclsid = *guid;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) {
  if (!lpsz || !lpiid) return E_POINTER;
  const auto guid = com::ParseGuid(lpsz);
  if (!guid) return E_INVALIDARG;
  *lpiid = *guid;
  return S_OK;
}

namespace com {

bool IsKnownVarType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE modifiers = vt & ~VT_TYPEMASK;
  if (modifiers != 0 && modifiers != VT_BYREF && modifiers != VT_ARRAY) return false;
  if (base == VT_EMPTY || base == VT_NULL) return modifiers == 0;
  if (base == VT_VARIANT) return modifiers != 0;
  // VT_VARIANT falls inside the first range, so its own rule above has to be tested first.
  return (base >= VT_I2 && base <= VT_DECIMAL) || (base >= VT_I1 && base <= VT_UINT) ||
         base == VT_RECORD;
}

// Hands out the argument's own string, not a copy: the caller must not free it or use it after the
// argument is gone. It may be null, and it is not set on failure.
HRESULT StringArgument(const VARIANT& argument, BSTR& text) {
  switch (argument.vt) {
    case VT_BSTR:
      text = argument.bstrVal;
      return S_OK;
    case VT_BSTR | VT_BYREF:
      if (!argument.pbstrVal) return E_POINTER;
      text = *argument.pbstrVal;
      return S_OK;
    case VT_VARIANT | VT_BYREF:
      if (!argument.pvarVal) return E_POINTER;
      // A variant by reference holds a value, never another reference to a variant.
      if (argument.pvarVal->vt == (VT_VARIANT | VT_BYREF)) return DISP_E_TYPEMISMATCH;
      // Goes one level deep at most, since the check above refuses a second reference to a
      // variant.
      return StringArgument(*argument.pvarVal, text);
    default:
      return IsKnownVarType(argument.vt) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  }
}

}  // namespace com
