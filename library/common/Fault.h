#pragma once
// Faults: what the compile driver traps per step. A failure in the source is never a fault; it is
// recorded in a flag of the compile state.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace brisel {

enum class FaultKind {
  Limit,   // a signed 16-bit counter, offset, size or line number left -32768..32767
  FileIo,  // a file could not be read, created or written
};

struct Fault : std::runtime_error {
  Fault(FaultKind k, const std::string& what) : std::runtime_error(what), kind(k) {}
  FaultKind kind;
};

// Signed 16-bit arithmetic that faults instead of wrapping.
using Int16 = std::int16_t;

constexpr Int16 ToInt16(long long v) {
  if (v < INT16_MIN || v > INT16_MAX) throw Fault(FaultKind::Limit, "16-bit overflow");
  return static_cast<Int16>(v);
}
constexpr Int16 Add16(Int16 a, Int16 b) {
  return ToInt16(static_cast<long long>(a) + b);
}
constexpr Int16 Sub16(Int16 a, Int16 b) {
  return ToInt16(static_cast<long long>(a) - b);
}

}  // namespace brisel
