#include "library/encoder/OperandFields.h"

#include <array>

#include "library/driver/CompileState.h"

namespace brisel {
namespace {

struct NamedCode {
  std::u16string_view name;
  std::string_view code;
};

constexpr std::array<NamedCode, 8> kRegisters8 = {{{u"al", "000"},
                                                   {u"cl", "001"},
                                                   {u"dl", "010"},
                                                   {u"bl", "011"},
                                                   {u"ah", "100"},
                                                   {u"ch", "101"},
                                                   {u"dh", "110"},
                                                   {u"bh", "111"}}};
constexpr std::array<NamedCode, 8> kRegisters16 = {{{u"ax", "000"},
                                                    {u"cx", "001"},
                                                    {u"dx", "010"},
                                                    {u"bx", "011"},
                                                    {u"sp", "100"},
                                                    {u"bp", "101"},
                                                    {u"si", "110"},
                                                    {u"di", "111"}}};
constexpr std::array<NamedCode, 6> kSegments = {{{u"es", "000"},
                                                 {u"cs", "001"},
                                                 {u"ss", "010"},
                                                 {u"ds", "011"},
                                                 {u"fs", "100"},
                                                 {u"gs", "101"}}};
constexpr std::array<NamedCode, 28> kConditions = {{
    {u"o", "0000"},   {u"no", "0001"},  {u"nae", "0010"}, {u"b", "0010"},  {u"ae", "0011"},
    {u"nb", "0011"},  {u"e", "0100"},   {u"z", "0100"},   {u"ne", "0101"}, {u"nz", "0101"},
    {u"be", "0110"},  {u"na", "0110"},  {u"nbe", "0111"}, {u"a", "0111"},  {u"s", "1000"},
    {u"ns", "1001"},  {u"pe", "1010"},  {u"p", "1010"},   {u"po", "1011"}, {u"np", "1011"},
    {u"nge", "1100"}, {u"l", "1100"},   {u"ge", "1101"},  {u"nl", "1101"}, {u"le", "1110"},
    {u"ng", "1110"},  {u"nle", "1111"}, {u"g", "1111"},
}};

// Memory bases and their r/m codes.
constexpr std::array<NamedCode, 8> kBases = {{{u"bx+si", "000"},
                                              {u"bx+di", "001"},
                                              {u"bp+si", "010"},
                                              {u"bp+di", "011"},
                                              {u"si", "100"},
                                              {u"di", "101"},
                                              {u"bp", "110"},
                                              {u"bx", "111"}}};

template <std::size_t N>
BitString Lookup(const std::array<NamedCode, N>& table, std::u16string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return BitString(entry.code);
  }
  return {};
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Hexadecimal value of the leading digits; reading stops at the first other character.
unsigned LeadingHexValue(std::u16string_view digits) {
  unsigned value = 0;
  for (char16_t c : digits) {
    const int d = HexDigit(c);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

BitString DigitsToBits(std::u16string_view digits) {
  BitString bits;
  if (digits.size() == 2) {
    bits.Append(ByteToBits(static_cast<std::uint8_t>(LeadingHexValue(digits))));
  } else if (digits.size() == 4) {
    bits.Append(ByteToBits(static_cast<std::uint8_t>(LeadingHexValue(digits.substr(2)))));
    bits.Append(ByteToBits(static_cast<std::uint8_t>(LeadingHexValue(digits.substr(0, 2)))));
  }
  return bits;
}

}  // namespace

std::u16string_view ClassName(OperandClass c) {
  constexpr std::array<std::u16string_view, 9> kNames = {u"",   u"r8",  u"r16", u"cc", u"sr",
                                                         u"m8", u"m16", u"i8",  u"i16"};
  return kNames[static_cast<std::size_t>(c)];
}

OperandClass ClassFromName(std::u16string_view word) {
  for (int c = 1; c <= 8; ++c) {
    if (ClassName(static_cast<OperandClass>(c)) == word) return static_cast<OperandClass>(c);
  }
  return OperandClass::None;
}

bool IsHexNumber(std::u16string_view text) {
  if (text.size() != 2 && text.size() != 4) return false;
  for (char16_t c : text) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

OperandClass ClassOf(std::u16string_view text) {
  if (!RegisterCode8(text).Empty()) return OperandClass::R8;
  if (!RegisterCode16(text).Empty()) return OperandClass::R16;
  if (!ConditionCode(text).Empty()) return OperandClass::Cc;
  if (!SegmentCode(text).Empty()) return OperandClass::Sr;
  if (text.starts_with(u"b[")) return OperandClass::M8;
  if (text.starts_with(u"w[")) return OperandClass::M16;
  if (text.size() == 2 && IsHexNumber(text)) return OperandClass::I8;
  if (text.size() == 4 && IsHexNumber(text)) return OperandClass::I16;
  return OperandClass::None;
}

OperandClass ClassifyOperand(std::u16string_view text) {
  const OperandClass c = ClassOf(text);
  State().OperandSyntaxValid = c != OperandClass::None;
  return c;
}

BitString RegisterCode8(std::u16string_view name) {
  return Lookup(kRegisters8, name);
}
BitString RegisterCode16(std::u16string_view name) {
  return Lookup(kRegisters16, name);
}
BitString SegmentCode(std::u16string_view name) {
  return Lookup(kSegments, name);
}
BitString ConditionCode(std::u16string_view name) {
  return Lookup(kConditions, name);
}

BitString ImmediateField(std::u16string_view digits) {
  return DigitsToBits(digits);
}

BitString MemoryField(std::u16string_view text) {
  // The size letter and "[" go, and the last character, the closing bracket, is not looked at.
  const std::u16string_view inner =
      text.size() >= 3 ? text.substr(2, text.size() - 3) : std::u16string_view{};

  std::array<std::u16string_view, 3> parts{};
  std::size_t count = 0;
  for (std::size_t start = 0;; ++count) {
    const std::size_t plus = inner.find(u'+', start);
    const auto part = inner.substr(start, plus == std::u16string_view::npos ? plus : plus - start);
    if (count < parts.size()) parts[count] = part;
    if (plus == std::u16string_view::npos) {
      ++count;
      break;
    }
    start = plus + 1;
  }

  std::u16string_view base = parts[0];
  std::u16string_view displacement;
  if (count >= 2) {
    std::size_t displacementPosition = 2;
    if ((parts[1] == u"si" || parts[1] == u"di") && (parts[0] == u"bx" || parts[0] == u"bp")) {
      base = inner.substr(0, parts[0].size() + 1 + parts[1].size());
      displacementPosition = 3;
    }
    if (count == displacementPosition) displacement = parts[displacementPosition - 1];
  }

  BitString mod;
  if (displacement.empty())
    mod = BitString("00");
  else if (displacement.size() == 2)
    mod = BitString("01");
  else if (displacement.size() == 4)
    mod = BitString("10");
  else
    State().MemorySyntaxValid = false;

  BitString rm = Lookup(kBases, base);
  if (!rm.Empty()) {
    if (base == u"bp" && displacement.empty()) {
      displacement = u"00";
      mod = BitString("01");
    }
  } else if (base.size() == 4) {
    rm = BitString("110");
    mod = BitString("00");
    displacement = base;
  } else {
    State().MemorySyntaxValid = false;
  }

  BitString field = mod;
  field.Append(rm);
  field.Append(DigitsToBits(displacement));
  return field;
}

BitString OperandField(std::u16string_view text, std::u16string_view word) {
  switch (ClassFromName(word)) {
    case OperandClass::R8:
      return RegisterCode8(text);
    case OperandClass::R16:
      return RegisterCode16(text);
    case OperandClass::I8:
    case OperandClass::I16:
      return ImmediateField(text);
    case OperandClass::M8:
    case OperandClass::M16:
      return MemoryField(text);
    case OperandClass::Sr:
      return SegmentCode(text);
    case OperandClass::Cc:
      return ConditionCode(text);
    case OperandClass::None:
      break;
  }
  for (auto* code : {&RegisterCode8, &RegisterCode16, &SegmentCode, &ConditionCode}) {
    BitString field = code(text);
    if (!field.Empty()) return field;
  }
  return {};
}

BitString ByteToBits(std::uint8_t byte) {
  BitString bits;
  for (int bit = 7; bit >= 0; --bit) bits.Push((byte >> bit) & 1 ? '1' : '0');
  return bits;
}

std::uint8_t BitsToByte(std::string_view bits) {
  unsigned value = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    value <<= 1;
    if (k < bits.size() && bits[k] == '1') value |= 1;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace brisel
