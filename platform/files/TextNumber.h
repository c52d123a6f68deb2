#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The system's conversion of a decimal text to a signed 32-bit integer: a plain string of decimal
// digits whose value fits; anything else gives nothing.
std::optional<std::int32_t> DecimalToInt32(std::string_view text);

}  // namespace platform
