#pragma once
// The result codes of a compile. The numbers are what the result window and the interface are
// handed; 11 and 12 name the faults that the flags cannot.
#include <cstdint>

namespace brisel {

enum class ErrorCode : std::int32_t {
  Success = 0,
  UnknownInstruction = 1,
  BadOperands = 2,
  SymbolNotFound = 3,
  BadMemorySyntax = 4,
  BadOperandSyntax = 5,
  MissingQuote = 6,
  ValueOutOfRange = 7,
  NestedInclude = 8,
  FileNotFound = 9,
  SymbolDuplicated = 10,
  FileIoError = 11,
  SizeLimitExceeded = 12,
};

constexpr std::int32_t CodeNumber(ErrorCode code) {
  return static_cast<std::int32_t>(code);
}

}  // namespace brisel
