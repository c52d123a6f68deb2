#pragma once
// The library's string table, looked up by number. Plain data, shared by the windows and the
// command-line front end.
#include <cstdint>
#include <string_view>

#include "library/common/ErrorCode.h"

namespace brisel {

// The text with this number, or an empty text for a number that the table does not hold.
std::u16string_view LoadText(int id);

// The message of a result code: 1..12 give texts 107..116, 118, 119; Success and any number that
// names no code give "".
std::u16string_view ResultCodeMessage(ErrorCode code);
std::u16string_view ResultCodeMessage(std::int32_t code);

}  // namespace brisel
