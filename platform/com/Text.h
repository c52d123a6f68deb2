#pragma once
// Text helpers of the runtime: UTF-8 for files and the registry file, names compared without
// regard to case as dispatch and the registry compare them, and the braced text form of a GUID.
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Types.h"
#include "platform/files/CodePage.h"

namespace com {

// UTF-8 as the rest of the platform layer converts it: malformed input becomes U+FFFD both ways.
using platform::FromUtf8;
using platform::ToUtf8;

// Simple lower-case mapping of the Latin, Greek and Cyrillic letters of the Basic Multilingual
// Plane; every other character maps to itself.
char16_t FoldCase(char16_t c);
bool SameName(std::u16string_view a, std::u16string_view b);
// Orders keys as SameName compares them.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals.
std::u16string FormatGuid(const GUID& guid);
// The braced form, digits in either case; nothing for any other text.
std::optional<GUID> ParseGuid(std::u16string_view text);

}  // namespace com
