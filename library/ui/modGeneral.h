#pragma once
// General helpers of the windows.
#include <cstdint>

namespace brisel {

// The plain colour that a colour value stands for: a plain colour unchanged, a system colour
// (top bit set) as it currently is, -1 for a value that cannot be translated.
std::int32_t TranslateColor(std::int32_t colour);

}  // namespace brisel
