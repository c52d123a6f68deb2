#include "library/encoder/OperandFields.h"

#include <array>

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling
namespace {

// Register, segment and condition names are one to three lower-case letters; they are looked up
// by their letters packed into one number.
constexpr std::uint32_t Key(std::string_view name) {
  if (name.empty() || name.size() > 3) return 0;
  // The length goes into the key too, so that a NUL character is no end of the name.
  std::uint32_t key = static_cast<std::uint32_t>(name.size()) << 24;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c > 0x7F) return 0;
    key |= static_cast<std::uint32_t>(c) << (8 * i);
  }
  return key;
}

// Names by code, as the operand tables give them; a condition code has two names where the
// processor's manuals give two (there are no names c and nc).
constexpr std::string_view kRegisters8[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
constexpr std::string_view kRegisters16[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
constexpr std::string_view kSegments[] = {"es", "cs", "ss", "ds", "fs", "gs"};
constexpr std::string_view kConditions[][2] = {
    {"o", ""},    {"no", ""},   {"nae", "b"}, {"ae", "nb"}, {"e", "z"},  {"ne", "nz"},
    {"be", "na"}, {"nbe", "a"}, {"s", ""},    {"ns", ""},   {"pe", "p"}, {"po", "np"},
    {"nge", "l"}, {"ge", "nl"}, {"le", "ng"}, {"nle", "g"},
};

// A table of names as keys, code by code (a name of two spellings in two columns).
template <std::size_t N, std::size_t Columns>
struct NameKeys {
  std::array<std::array<std::uint32_t, Columns>, N> keys{};

  constexpr int Find(std::string_view name) const {
    const std::uint32_t key = Key(name);
    if (key == 0) return -1;
    for (std::size_t code = 0; code < N; ++code) {
      for (const std::uint32_t k : keys[code]) {
        if (k == key) return static_cast<int>(code);
      }
    }
    return -1;
  }
};

template <std::size_t N>
constexpr NameKeys<N, 1> KeysOf(const std::string_view (&names)[N]) {
  NameKeys<N, 1> table;
  for (std::size_t code = 0; code < N; ++code) table.keys[code][0] = Key(names[code]);
  return table;
}

template <std::size_t N, std::size_t Columns>
constexpr NameKeys<N, Columns> KeysOf(const std::string_view (&names)[N][Columns]) {
  NameKeys<N, Columns> table;
  for (std::size_t code = 0; code < N; ++code) {
    for (std::size_t c = 0; c < Columns; ++c) table.keys[code][c] = Key(names[code][c]);
  }
  return table;
}

constexpr auto kRegister8Keys = KeysOf(kRegisters8);
constexpr auto kRegister16Keys = KeysOf(kRegisters16);
constexpr auto kSegmentKeys = KeysOf(kSegments);
constexpr auto kConditionKeys = KeysOf(kConditions);

constexpr int Register8(std::string_view name) {
  return kRegister8Keys.Find(name);
}
constexpr int Register16(std::string_view name) {
  return kRegister16Keys.Find(name);
}
constexpr int Segment(std::string_view name) {
  return kSegmentKeys.Find(name);
}
constexpr int Condition(std::string_view name) {
  return kConditionKeys.Find(name);
}

// Memory bases and their r/m codes.
int BaseCode(std::string_view base) {
  if (base.size() == 5 && base[2] == '+') {
    const int first = Register16(base.substr(0, 2));
    const int second = Register16(base.substr(3));
    if ((first == 3 || first == 5) && (second == 6 || second == 7)) {
      return (first == 5 ? 2 : 0) + (second == 7 ? 1 : 0);
    }
    return -1;
  }
  switch (Register16(base)) {
    case 6:
      return 4;  // si
    case 7:
      return 5;  // di
    case 5:
      return 6;  // bp
    case 3:
      return 7;  // bx
    default:
      return -1;
  }
}

BitString Code(int code, int width) {
  BitString bits;
  if (code < 0) return bits;
  for (int bit = width - 1; bit >= 0; --bit) bits.Push((code >> bit) & 1 ? '1' : '0');
  return bits;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal value of the leading digits; reading stops at the first other character.
unsigned LeadingHexValue(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

void AppendByteBits(BitString& bits, unsigned byte) {
  for (int bit = 7; bit >= 0; --bit) bits.Push((byte >> bit) & 1 ? '1' : '0');
}

BitString DigitsToBits(std::string_view digits) {
  const ImmediateBits field = ImmediateValue(digits);
  BitString bits;
  for (unsigned bit = field.length; bit-- > 0;) bits.Push((field.bits >> bit) & 1 ? '1' : '0');
  return bits;
}

}  // namespace

ImmediateBits ImmediateValue(std::string_view digits) {
  if (digits.size() == 2) return {LeadingHexValue(digits) & 0xFF, 8};
  if (digits.size() == 4) {
    // The low byte first, as the processor reads it.
    return {(LeadingHexValue(digits.substr(2)) & 0xFF) << 8 |
                (LeadingHexValue(digits.substr(0, 2)) & 0xFF),
            16};
  }
  return {0, 0};
}

bool IsHexNumber(std::string_view text) {
  if (text.size() != 2 && text.size() != 4) return false;
  for (char c : text) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

bool IsDirectAddress(std::string_view text) {
  return text.size() == 7 && text[1] == '[' && text[6] == ']' && IsHexNumber(text.substr(2, 4));
}

OperandClass ClassOf(std::string_view text) {
  if (Register8(text) >= 0) return OperandClass::R8;
  if (Register16(text) >= 0) return OperandClass::R16;
  if (Condition(text) >= 0) return OperandClass::Cc;
  if (Segment(text) >= 0) return OperandClass::Sr;
  if (text.starts_with("b["sv)) return OperandClass::M8;
  if (text.starts_with("w["sv)) return OperandClass::M16;
  if (text.size() == 2 && IsHexNumber(text)) return OperandClass::I8;
  if (text.size() == 4 && IsHexNumber(text)) return OperandClass::I16;
  return OperandClass::None;
}

BitString RegisterCode8(std::string_view name) {
  return Code(Register8(name), 3);
}
BitString RegisterCode16(std::string_view name) {
  return Code(Register16(name), 3);
}
BitString SegmentCode(std::string_view name) {
  return Code(Segment(name), 3);
}
BitString ConditionCode(std::string_view name) {
  return Code(Condition(name), 4);
}

BitString ImmediateField(std::string_view digits) {
  return DigitsToBits(digits);
}

namespace {

// The sum of two or more displacement terms: each two or four hexadecimal digits, added modulo
// 10000h. Eight bits when every term has two digits and the sum is at most 7F, else sixteen;
// without a base register the sum is an address, always sixteen.
BitString SumOfTerms(std::string_view terms, bool hasBase, bool& valid) {
  unsigned sum = 0;
  bool allShort = true;
  for (std::size_t start = 0;;) {
    const std::size_t plus = terms.find('+', start);
    const auto term = terms.substr(start, plus == std::string_view::npos ? plus : plus - start);
    if (!IsHexNumber(term)) valid = false;
    allShort = allShort && term.size() == 2;
    sum = (sum + LeadingHexValue(term)) & 0xFFFF;
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  BitString bits;
  if (hasBase && allShort && sum <= 0x7F) {
    AppendByteBits(bits, sum);
  } else {
    AppendByteBits(bits, sum & 0xFF);
    AppendByteBits(bits, sum >> 8);
  }
  return bits;
}

// The inside of a memory operand, as MemoryField reads it: the size letter and "[" go, and the
// last character, the closing bracket, is not looked at. The parts are cut at "+"; the base is
// the first, or the first two joined where they are bx or bp and si or di.
struct MemoryParts {
  std::string_view inner;
  std::array<std::string_view, 3> parts{};
  std::size_t count = 0;
  std::string_view base;
  std::size_t displacementPosition = 2;  // of the part after the base, counted from 1
  int baseCode = -1;
  std::string_view displacement;  // the part after the base, when it is the last one
};

MemoryParts ReadMemoryParts(std::string_view text) {
  MemoryParts m;
  m.inner = text.size() >= 3 ? text.substr(2, text.size() - 3) : std::string_view{};
  for (std::size_t start = 0;; ++m.count) {
    const std::size_t plus = m.inner.find('+', start);
    const auto part = m.inner.substr(start, plus == std::string_view::npos ? plus : plus - start);
    if (m.count < m.parts.size()) m.parts[m.count] = part;
    if (plus == std::string_view::npos) {
      ++m.count;
      break;
    }
    start = plus + 1;
  }
  m.base = m.parts[0];
  if (m.count >= 2 && (m.parts[1] == "si"sv || m.parts[1] == "di"sv) &&
      (m.parts[0] == "bx"sv || m.parts[0] == "bp"sv)) {
    m.base = m.inner.substr(0, m.parts[0].size() + 1 + m.parts[1].size());
    m.displacementPosition = 3;
  }
  m.baseCode = BaseCode(m.base);
  if (m.count == m.displacementPosition) m.displacement = m.parts[m.displacementPosition - 1];
  return m;
}

}  // namespace

BitString MemoryField(std::string_view text, bool& valid) {
  const MemoryParts m = ReadMemoryParts(text);
  const std::string_view inner = m.inner;
  const std::string_view base = m.base;
  const int baseCode = m.baseCode;
  // More than one term after the registers, or more than one number without them: their sum.
  const std::size_t registers = baseCode >= 0 ? m.displacementPosition - 1 : 0;
  if (m.count > registers + 1 && (baseCode >= 0 || IsHexNumber(m.parts[0]))) {
    std::size_t skip = 0;
    for (std::size_t r = 0; r < registers; ++r) skip = inner.find('+', skip) + 1;
    const BitString sum = SumOfTerms(inner.substr(skip), baseCode >= 0, valid);
    BitString field(baseCode < 0 ? "00" : sum.Size() == 8 ? "01" : "10");
    field.Append(baseCode < 0 ? BitString("110") : Code(baseCode, 3));
    field.Append(sum);
    return field;
  }

  std::string_view displacement = m.displacement;

  BitString mod;
  if (displacement.empty())
    mod = BitString("00");
  else if (displacement.size() == 2)
    mod = BitString("01");
  else if (displacement.size() == 4)
    mod = BitString("10");
  else
    valid = false;

  BitString rm = Code(baseCode, 3);
  if (!rm.Empty()) {
    if (base == "bp"sv && displacement.empty()) {
      displacement = "00";
      mod = BitString("01");
    }
  } else if (base.size() == 4) {
    rm = BitString("110");
    mod = BitString("00");
    displacement = base;
  } else {
    valid = false;
  }

  // A displacement or address is hexadecimal digits; anything else would silently read as 0.
  for (char c : displacement) {
    if (HexDigit(c) < 0) valid = false;
  }

  BitString field = mod;
  field.Append(rm);
  field.Append(DigitsToBits(displacement));
  return field;
}

std::optional<std::string_view> MemoryValueDigits(std::string_view text) {
  if (IsDirectAddress(text)) return text.substr(2, 4);
  const MemoryParts m = ReadMemoryParts(text);
  if (m.baseCode < 0 || !IsHexNumber(m.displacement)) return std::nullopt;
  return m.displacement;
}

BitString OperandField(std::string_view text, OperandClass word, bool& memoryValid) {
  switch (word) {
    case OperandClass::R8:
      return RegisterCode8(text);
    case OperandClass::R16:
      return RegisterCode16(text);
    case OperandClass::I8:
    case OperandClass::I16:
      return ImmediateField(text);
    case OperandClass::M8:
    case OperandClass::M16:
      return MemoryField(text, memoryValid);
    case OperandClass::Sr:
      return SegmentCode(text);
    case OperandClass::Cc:
      return ConditionCode(text);
    case OperandClass::None:
      break;
  }
  if (const int r = Register8(text); r >= 0) return Code(r, 3);
  if (const int r = Register16(text); r >= 0) return Code(r, 3);
  if (const int r = Segment(text); r >= 0) return Code(r, 3);
  return Code(Condition(text), 4);
}

BitString ByteToBits(std::uint8_t byte) {
  BitString bits;
  AppendByteBits(bits, byte);
  return bits;
}

}  // namespace brisel
