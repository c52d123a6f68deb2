#pragma once
// Helpers shared by the test suites: UTF-16 and hex bytes as readable text.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/CodePage.h"

namespace testing_support {

inline std::u16string U(std::string_view utf8) {
  return platform::FromUtf8(utf8);
}
inline std::string N(std::u16string_view text) {
  return platform::ToUtf8(text);
}

// The text written `times` times over.
inline std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

inline std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (i) out += ' ';
    out += pair;
  }
  return out;
}

}  // namespace testing_support
