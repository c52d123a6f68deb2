// The encoder's fast paths against their references: filling a pattern's letters in one go
// against substituting them letter by letter, and encoding a text of a known shape against
// encoding it afresh.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
#include "reference/TextForms.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::Hex;

// Statement shapes whose values are whole operands: "#" stands for an operand of two digits,
// "####" for one of four; and the values written into them.
constexpr const char* kValueShapes[] = {
    "mov ax,####", "mov al,#", "j nz,#",      "j nz,####", "jmp ####",  "jmp #",
    "call ####",   "loop #",   "jcxz #",      "push ####", "int #",     "in al,#",
    "out #,al",    "ret ####", "add ax,#",    "shl ax,#",  "test al,#", "enter ####,#",
    "mov cx,####", "mov bl,#", "and ax,####", "xor bh,#",  "push #"};
constexpr const char* kValues[] = {"0000", "007F", "0080", "00FF", "1234",
                                   "FFFF", "00AE", "00CC", "5A5A"};

// The text of a shape with `four` (four digits) for each "####" and its last two for each "#".
std::string Filled(std::string shape, const std::string& four) {
  for (std::size_t at; (at = shape.find("####")) != std::string::npos;) shape.replace(at, 4, four);
  for (std::size_t at; (at = shape.find('#')) != std::string::npos;)
    shape.replace(at, 1, four.substr(2));
  return shape;
}

class EncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildInstructionTable(); }
};

TEST(SubstituteField, PlacesFieldsAndLeftovers) {
  EXPECT_EQ(SubstituteField(BitString("10001001aabbbaaa"), "1011000100011", 'a').View(),
            "10001001"
            "10bbb110"
            "00100011");
  EXPECT_EQ(SubstituteField(BitString("01000aaa"), "", 'a').View(), "01000");
  EXPECT_EQ(SubstituteField(BitString("0101"), "111", 'a').View(), "0101");
  EXPECT_EQ(SubstituteField(BitString("aa00a"), "1", 'a').View(), "100");
  EXPECT_EQ(SubstituteField(BitString("1aa0ba1"), "011", 'a').View(), "1010b11");  // one each
}

// A value written in place of a placeholder of as many digits gives what encoding the written
// text afresh gives, bytes and flags.
TEST_F(EncoderTest, SameShapeEncodingAgreesWithEncodingAfresh) {
  // "#" stands for the two digits of a value, "####" for four, inside memory operands too.
  std::vector<const char*> shapes(std::begin(kValueShapes), std::end(kValueShapes));
  for (const char* shape :
       {"mov w[####],####", "mov b[####],#", "add b[bx+#],#", "mov cx,w[bx+si+####]",
        "mov ax,w[bp+#]", "cmp w[####],#", "mov ax,b[####]", "mov w[di+####],ax", "mov es,w[####]",
        "mov w[bx+#],#"})
    shapes.push_back(shape);
  for (const char* shape : shapes) {
    const Encoding sized = Encode(Filled(shape, "0000"));
    if (!sized.Matched) continue;  // only a matched text has a shape to keep
    for (const char* value : kValues) {
      const std::string text = Filled(shape, value);
      const Encoding afresh = Encode(text);
      const Encoding same = EncodeSameShape(sized, text);
      EXPECT_EQ(Hex(same.Bytes.Span()), Hex(afresh.Bytes.Span())) << text;
      EXPECT_EQ(same.Matched, afresh.Matched) << text;
      EXPECT_EQ(same.InstructionKnown, afresh.InstructionKnown) << text;
      EXPECT_EQ(same.OperandsValid, afresh.OperandsValid) << text;
      EXPECT_EQ(same.MemorySyntaxValid, afresh.MemorySyntaxValid) << text;
      EXPECT_EQ(same.OperandSyntaxValid, afresh.OperandSyntaxValid) << text;
      EXPECT_EQ(same.Form, afresh.Form) << text;
    }
  }
}

// The operands of a statement text without blanks or commas inside them.
std::vector<std::string_view> OperandsOf(std::string_view text) {
  std::vector<std::string_view> operands;
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return operands;
  for (std::size_t start = blank + 1;;) {
    const std::size_t comma = text.find(',', start);
    operands.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return operands;
    start = comma + 1;
  }
}

// Values written into the immediates, direct addresses and displacements of a sized text, their
// fields rewritten in its bytes, give what encoding the written text by its shape gives, bytes
// and flags; the places found from the sized text serve for every value.
TEST_F(EncoderTest, PatchedValueFieldsAgreeWithSameShapeEncoding) {
  std::vector<const char*> shapes(std::begin(kValueShapes), std::end(kValueShapes));
  for (const char* shape :
       {"mov w[0010],####", "mov b[1234],#", "add b[bx+05],#", "mov w[bx+7F],#",
        "add w[bx+si+0100],####", "cmp b[bp+00],#", "sub w[di],#", "mov w[bx],####",
        // direct addresses as values
        "mov ax,w[####]", "mov cx,w[####]", "mov w[####],dx", "mov b[####],#", "mov al,b[####]",
        "mov w[####],####", "inc w[####]", "push w[####]", "jmp w[####]", "call w[####]",
        "mov es,w[####]", "cmp b[####],al", "add w[####],#", "xchg bx,w[####]", "shl w[####],1",
        // displacements after base registers as values
        "mov al,b[bx+#]", "mov al,b[bx+####]", "mov cx,w[bx+si+####]", "mov ax,w[bp+#]",
        "mov w[di+####],ax", "add b[bp+di+#],#", "mov w[si+#],####", "inc b[bx+si+#]",
        "jmp w[bx+####]", "les di,w[bp+#]"})
    shapes.push_back(shape);
  int patched = 0;
  int addresses = 0;      // shapes whose address is a value
  int displacements = 0;  // shapes whose displacement is a value
  for (const char* shape : shapes) {
    const std::string sizedText = Filled(shape, "0000");
    const Encoding sized = Encode(sizedText);
    const std::optional<ValueFields> places = FindValueFields(sized, OperandsOf(sizedText));
    ASSERT_EQ(places.has_value(), sized.Matched && sized.OperandsValid) << shape;
    if (!places) continue;
    if (std::string_view(shape).find("[####]") != std::string_view::npos) ++addresses;
    if (std::string_view(shape).find("+#") != std::string_view::npos) ++displacements;
    for (const char* value : kValues) {
      const std::string text = Filled(shape, value);
      const Encoding same = EncodeSameShape(sized, text);
      const std::optional<Encoding> patch = PatchValueFields(sized, *places, OperandsOf(text));
      ASSERT_TRUE(patch.has_value()) << text;
      EXPECT_EQ(Hex(patch->Bytes.Span()), Hex(same.Bytes.Span())) << text;
      EXPECT_EQ(patch->Matched, same.Matched) << text;
      EXPECT_EQ(patch->InstructionKnown, same.InstructionKnown) << text;
      EXPECT_EQ(patch->OperandsValid, same.OperandsValid) << text;
      EXPECT_EQ(patch->MemorySyntaxValid, same.MemorySyntaxValid) << text;
      EXPECT_EQ(patch->OperandSyntaxValid, same.OperandSyntaxValid) << text;
      EXPECT_EQ(patch->Form, same.Form) << text;
      ++patched;
    }
    // An immediate or address of other digits than it was sized with has other places: no patch.
    const std::string wider = sizedText + "00";
    if (std::string_view(shape).ends_with(",#") || std::string_view(shape).ends_with(" #") ||
        std::string_view(shape).ends_with("####]")) {
      EXPECT_FALSE(PatchValueFields(sized, *places, OperandsOf(wider)).has_value()) << wider;
    }
    // Nor does a displacement sized with two digits take four: its mod bits differ.
    if (const std::size_t at = sizedText.find("+00]"); at != std::string::npos) {
      std::string four = sizedText;
      four.replace(at, 4, "+0012]");
      EXPECT_FALSE(PatchValueFields(sized, *places, OperandsOf(four)).has_value()) << four;
    }
  }
  EXPECT_GT(patched, 0);
  EXPECT_GE(addresses, 12);
  EXPECT_GE(displacements, 8);
  // A form without immediates, or an unmatched text, has no value fields.
  const std::string_view none[] = {"mov ax,bx", "nop ", "mov ax,", "mov zz,0000"};
  for (const std::string_view text : none)
    EXPECT_FALSE(FindValueFields(Encode(text), OperandsOf(text)).has_value()) << text;
}

// Filling all three letters in one go gives the bytes of filling them one after the other.
TEST(PatternBytes, AgreesWithSubstitutionLetterByLetter) {
  const std::vector<std::string_view> patterns = {
      "10001001aabbbaaa", "10000000aa001aaabbbbbbbb", "11000011", "1100001aaaaaaaaaaaaaaaa0",
      "aa00a", "1aa0ba1c", "cccbbbaaa", "0101", "", "a", "10110bbbaaaaaaaa",
      // fixed runs longer than 64 bits
      "101100111000111100001111100000111111000000011111"
      "11000000001111111110000000000bb1aa001",
      // more bits than a bit string holds
      "101100111000111100001111100000111111000000011111"
      "110000000011111111100000000001111111111000000000"
      "0011111111111aaaa1bb"};
  const std::vector<std::string_view> fields = {
      "", "1", "011", "11111", "0110100011110000", "1011000100011101010110111"};
  for (std::string_view pattern : patterns) {
    for (std::string_view a : fields) {
      for (std::string_view b : {fields[0], fields[2], fields[4]}) {
        for (std::string_view c : {fields[0], fields[1], fields[5]}) {
          BitString filled = SubstituteField(BitString(pattern), a, 'a');
          filled = SubstituteField(filled, b, 'b');
          filled = SubstituteField(filled, c, 'c');
          std::vector<std::uint8_t> expected;
          for (std::size_t i = 0; i + 1 < filled.Size(); i += 8) {
            std::uint8_t byte = 0;
            for (std::size_t k = 0; k < 8; ++k) {
              const bool one = i + k < filled.Size() && filled[i + k] == '1';
              byte = static_cast<std::uint8_t>(byte << 1 | (one ? 1 : 0));
            }
            expected.push_back(byte);
          }
          const std::array<std::string_view, 3> three = {a, b, c};
          const EncodedBytes bytes = PatternBytes(CutPattern(pattern), three);
          EXPECT_EQ(std::vector<std::uint8_t>(bytes.Span().begin(), bytes.Span().end()), expected)
              << pattern << " " << a << " " << b << " " << c;
        }
      }
    }
  }
  // Without fields the letters are kept, and read as zeros.
  const EncodedBytes plain = PatternBytes(CutPattern("1a1b1c1100000001"), {});
  ASSERT_EQ(plain.Size(), 2u);
  EXPECT_EQ(plain[0], 0xAB);
  EXPECT_EQ(plain[1], 0x01);
}

}  // namespace
}  // namespace brisel
