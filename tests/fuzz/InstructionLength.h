#pragma once
// The length of one 16-bit real-mode instruction, read from its first bytes the way a processor
// reads it: opcode, ModR/M with its displacement, immediate. The fuzzer holds an accepted
// statement's bytes against it, so that a field that lost or gained bits cannot pass unseen.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz_support {

constexpr bool IsPrefix(std::uint8_t b) {
  return b == 0xF0 || b == 0xF2 || b == 0xF3 || b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E ||
         b == 0x64 || b == 0x65;
}

// 0 for an opcode outside the one- and two-byte maps. When the bytes end before the opcode or the
// ModR/M byte does, the length is one more than there are bytes: too few either way.
inline std::size_t InstructionLength(std::span<const std::uint8_t> code) {
  if (code.empty()) return 1;
  const std::uint8_t op = code[0];
  // A prefix on its own is a statement of its own ("lock", "rep").
  if (IsPrefix(op)) {
    if (code.size() == 1) return 1;
    const std::size_t rest = InstructionLength(code.subspan(1));
    return rest == 0 ? 0 : 1 + rest;
  }
  std::size_t length = 1;
  bool modrm = false;
  std::size_t immediate = 0;
  const auto hasModrm = [&](std::size_t at) -> bool { return code.size() > at; };

  if (op == 0x0F) {
    if (code.size() < 2) return code.size() + 1;
    const std::uint8_t op2 = code[1];
    length = 2;
    if (op2 <= 0x03 || (op2 >= 0x20 && op2 <= 0x23) || (op2 >= 0x90 && op2 <= 0x9F) ||
        op2 == 0xA3 || op2 == 0xA5 || op2 == 0xAB || op2 == 0xAD || op2 == 0xAF ||
        (op2 >= 0xB0 && op2 <= 0xB7) || op2 == 0xBB || op2 == 0xBC || op2 == 0xBD || op2 == 0xBE ||
        op2 == 0xBF || op2 == 0xC0 || op2 == 0xC1) {
      modrm = true;
    } else if (op2 == 0xA4 || op2 == 0xAC || op2 == 0xBA) {
      modrm = true;
      immediate = 1;
    } else if (op2 >= 0x80 && op2 <= 0x8F) {
      immediate = 2;
    } else if (op2 == 0x06 || op2 == 0xA0 || op2 == 0xA1 || op2 == 0xA2 || op2 == 0xA8 ||
               op2 == 0xA9 || (op2 >= 0xC8 && op2 <= 0xCF)) {
    } else {
      return 0;
    }
  } else if (op < 0x40 && (op & 7) <= 3) {
    modrm = true;  // add, or, adc, sbb, and, sub, xor, cmp between registers and memory
  } else if (op < 0x40 && (op & 7) == 4) {
    immediate = 1;
  } else if (op < 0x40 && (op & 7) == 5) {
    immediate = 2;
  } else if (op < 0x62) {
    // segment prefixes, push/pop of segments, daa..aas, inc, dec, push, pop, pusha, popa
  } else if (op == 0x62 || op == 0x63) {
    modrm = true;
  } else if (op >= 0x64 && op <= 0x67) {
  } else if (op == 0x68) {
    immediate = 2;
  } else if (op == 0x69) {
    modrm = true;
    immediate = 2;
  } else if (op == 0x6A) {
    immediate = 1;
  } else if (op == 0x6B) {
    modrm = true;
    immediate = 1;
  } else if (op <= 0x6F) {
  } else if (op <= 0x7F) {
    immediate = 1;
  } else if (op == 0x81) {
    modrm = true;
    immediate = 2;
  } else if (op == 0x80 || op == 0x82 || op == 0x83) {
    modrm = true;
    immediate = 1;
  } else if (op <= 0x8F) {
    modrm = true;
  } else if (op == 0x9A) {
    immediate = 4;
  } else if (op <= 0x9F) {
  } else if (op <= 0xA3) {
    immediate = 2;
  } else if (op == 0xA8) {
    immediate = 1;
  } else if (op == 0xA9) {
    immediate = 2;
  } else if (op <= 0xAF) {
  } else if (op <= 0xB7) {
    immediate = 1;
  } else if (op <= 0xBF) {
    immediate = 2;
  } else if (op == 0xC0 || op == 0xC1 || op == 0xC6) {
    modrm = true;
    immediate = 1;
  } else if (op == 0xC7) {
    modrm = true;
    immediate = 2;
  } else if (op == 0xC2 || op == 0xCA) {
    immediate = 2;
  } else if (op == 0xC4 || op == 0xC5) {
    modrm = true;
  } else if (op == 0xC8) {
    immediate = 3;
  } else if (op == 0xCD || op == 0xD4 || op == 0xD5) {
    immediate = 1;
  } else if (op <= 0xCF || op == 0xD6 || op == 0xD7) {
  } else if (op <= 0xDF) {
    modrm = true;  // shifts and rotates by 1 or cl, escapes
  } else if (op <= 0xE7 || op == 0xEB) {
    immediate = 1;
  } else if (op == 0xE8 || op == 0xE9) {
    immediate = 2;
  } else if (op == 0xEA) {
    immediate = 4;
  } else if (op <= 0xEF) {
  } else if (op == 0xF6 || op == 0xF7) {
    if (!hasModrm(1)) return code.size() + 1;
    modrm = true;
    if (((code[1] >> 3) & 7) <= 1) immediate = op == 0xF6 ? 1 : 2;  // test
  } else if (op == 0xFE || op == 0xFF) {
    modrm = true;
  }

  if (modrm) {
    if (!hasModrm(length)) return code.size() + 1;
    const std::uint8_t m = code[length];
    ++length;
    const int mod = m >> 6;
    const int rm = m & 7;
    if (mod == 1) length += 1;
    if (mod == 2 || (mod == 0 && rm == 6)) length += 2;
  }
  return length + immediate;
}

// Whether the bytes of an accepted statement are one instruction, as long as its opcode says. db
// and dw give data, not instructions; an opcode the reader does not know is given the benefit of
// the doubt.
inline bool HasItsOwnLength(std::string_view mnemonic, std::span<const std::uint8_t> bytes) {
  if (mnemonic == "db" || mnemonic == "dw") return true;
  // The instruction set writes pop cs as the single byte 00 on purpose.
  if (mnemonic == "pop" && bytes.size() == 1 && bytes[0] == 0x00) return true;
  const std::size_t length = InstructionLength(bytes);
  return length == 0 || length == bytes.size();
}

}  // namespace fuzz_support
