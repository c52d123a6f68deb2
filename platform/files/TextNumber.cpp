/*
 * Builds the number digit by digit in a wider type and gives up at the first misfit.
 */
#include "platform/files/TextNumber.h"

namespace platform {

std::optional<std::int32_t> DecimalToInt32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value never exceeds 21474836479 and cannot overflow 64 bits.
    if (value > INT32_MAX) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace platform
