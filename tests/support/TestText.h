#pragma once
// Helpers shared by the test suites: UTF-16, code-page bytes and hex bytes as readable text.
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

// The code-page bytes that the compiler reads for a text written here in UTF-8 (a "..." literal
// with Cyrillic letters is UTF-8, not code-page bytes): those of EncodeSourceText, a character
// that the code page lacks escaped.
inline std::string B(std::string_view utf8) {
  bool escaped = false;
  return platform::EncodeSourceText(U(utf8), escaped);
}
// The characters of such bytes as UTF-8, for comparing and printing.
inline std::string BN(std::string_view bytes, bool escaped = false) {
  return N(platform::DecodeSourceBytes(bytes, escaped));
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
