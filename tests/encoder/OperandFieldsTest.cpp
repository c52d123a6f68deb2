/*
 * Checks the steps that turn one operand into bits: finding its class, then the code of a
 * register, segment or condition, the mode and address field of a memory operand, or the bits of
 * an immediate value. Fields are mostly compared as strings of 0 and 1, highest bit first, and an
 * empty field means that the text has no such code. Some of the functions report validity through
 * the shared State(), so those tests set the flag before each call.
 */
#include <gtest/gtest.h>

#include "library/driver/CompileState.h"
#include "library/encoder/OperandFields.h"
#include "reference/EncoderWithFlags.h"
#include "reference/TextForms.h"

namespace brisel {
namespace {

struct ClassCase {
  const char* text;
  const char* cls;
};

TEST(ClassifyOperand, PutsEachOperandIntoItsClass) {
  // Only two or four digits make a number. Small letters that name a condition win over the same
  // letters as digits: 'ae' is a condition, 'AE' the byte AE. A memory operand is known by its
  // start alone, so 'w[' already has a class.
  const ClassCase cases[] = {
      {"05", "i8"},
      {"0005", "i16"},
      {"5", ""},
      {"005", ""},
      {"00005", ""},
      {"ae", "cc"},
      {"AE", "i8"},
      {"Ae", "i8"},
      {"be", "cc"},
      {"AX", ""},
      {"ax", "r16"},
      {"al", "r8"},
      {"fs", "sr"},
      {"gs", "sr"},
      {"cs", "sr"},
      {"b[bx]", "m8"},
      {"w[", "m16"},
      {"b[", "m8"},
      {"nz", "cc"},
      {"c", ""},
      {"nc", ""},
      {"", ""},
      {"@x", ""},
      {"ffFF", "i16"},
      {"0g", ""},
      {"r8", ""},
      {"B[bx]", ""},
      // the class names: only "cc" has a class, as a hexadecimal number
      {"r16", ""},
      {"cc", "i8"},
      {"sr", ""},
      {"m8", ""},
      {"m16", ""},
      {"i8", ""},
      {"i16", ""},
  };
  for (const auto& c : cases) {
    // Set to the opposite of what is expected, so the call has to write the flag in both
    // directions to pass.
    State().OperandSyntaxValid = std::string_view(c.cls).empty();
    EXPECT_EQ(ClassName(ClassifyOperand(c.text)), c.cls) << c.text;
    EXPECT_EQ(State().OperandSyntaxValid, !std::string_view(c.cls).empty()) << c.text;
  }
}

TEST(ClassFromName, ReadsTheClassWordsOfForms) {
  // Relies on the eight classes having the values 1 to 8; a new class needs a wider range here.
  for (int c = 1; c <= 8; ++c) {
    const auto cls = static_cast<OperandClass>(c);
    EXPECT_EQ(ClassFromName(ClassName(cls)), cls) << ClassName(cls);
  }
  for (const char* word : {"", "R8", "r", "r88", "i32", "al", "ax", "dx", "m", "cc "})
    EXPECT_EQ(ClassFromName(word), OperandClass::None) << word;
}

TEST(OperandFields, RegisterSegmentAndConditionCodes) {
  EXPECT_EQ(RegisterCode16("ax").View(), "000");
  EXPECT_EQ(RegisterCode16("di").View(), "111");
  EXPECT_EQ(RegisterCode8("bh").View(), "111");
  EXPECT_EQ(SegmentCode("fs").View(), "100");
  EXPECT_EQ(SegmentCode("gs").View(), "101");
  EXPECT_EQ(ConditionCode("ae").View(), "0011");
  EXPECT_EQ(ConditionCode("g").View(), "1111");
  EXPECT_EQ(ConditionCode("nae").View(), "0010");
  EXPECT_TRUE(RegisterCode16("AX").Empty());
  EXPECT_TRUE(ConditionCode("c").Empty());
  // A NUL character is a character like any other, not the end of a name.
  EXPECT_TRUE(RegisterCode16(std::string_view("bp\0", 3)).Empty());
  EXPECT_TRUE(ConditionCode(std::string_view("\0e", 2)).Empty());
  EXPECT_EQ(ClassOf(std::string_view("al\0", 3)), OperandClass::None);
  // This form of MemoryField reports through its argument instead of State(). It starts as true so
  // that only the call can make it false.
  bool valid = true;
  MemoryField(std::string_view("b[bp\0]", 6), valid);
  EXPECT_FALSE(valid);
}

struct MemoryCase {
  const char* text;
  // Two bits of mode, three of register code, then a displacement of no, eight or sixteen bits,
  // low byte first. 'b[bx+si+05]' reads 01 000 00000101. The invalid cases may stop early or carry
  // a value that was only partly read.
  const char* field;
  bool valid;
};

TEST(MemoryField, GivesModRmAndDisplacement) {
  // A sum stays at eight bits only while it fits a signed byte and no term has four digits. 05+06
  // gives 0B in eight bits; 70+20 gives 90, or 144, which is above 127 and takes sixteen. 0001+02
  // is small but takes sixteen for its four-digit term, and FFFF+0002 wraps round to 0001.
  const MemoryCase cases[] = {
      {"b[bx+si]", "00000", true},
      {"b[bx+si+05]", "0100000000101", true},
      {"w[bx+si+0105]", "100000000010100000001", true},
      {"b[bp]", "0111000000000", true},
      {"b[bp+di]", "00011", true},
      {"w[1234]", "001100011010000010010", true},
      {"b[si+bx]", "0110000001011",
       false},  // bx is no base here: a displacement of "bx", not digits
      // Several terms after the registers: their sum, eight bits while it is short enough.
      {"b[bx+05+06]", "0111100001011", true},
      {"b[bx+70+20]", "101111001000000000000", true},
      {"b[bx+0001+02]", "101110000001100000000", true},
      {"b[bx+FFFF+0002]", "101110000000100000000", true},
      {"b[bp+di+7F+01]", "100111000000000000000", true},
      {"b[12+34]", "001100100011000000000", true},  // without a register: an address
      {"b[bx+05+xx]", "0111100000101", false},
      {"b[bx+05+]", "101110000010100000000", false},
      {"b[12]", "00", false},       // two-digit direct address
      {"b[bx+123]", "111", false},  // three-digit displacement
      {"b[xx]", "00", false},
      {"b[]", "00", false},
      {"b[", "00", false},
      {"w[", "00", false},
      {"b[+]", "00", false},  // two empty parts: no displacement and no base
  };
  for (const auto& c : cases) {
    // Set anew each time, so that a false left by an earlier case is not taken for this one's.
    State().MemorySyntaxValid = true;
    EXPECT_EQ(MemoryField(c.text).View(), c.field) << c.text;
    EXPECT_EQ(State().MemorySyntaxValid, c.valid) << c.text;
  }
}

TEST(OperandFields, ImmediatesAndBits) {
  EXPECT_EQ(ImmediateField("0A").View(), "00001010");
  EXPECT_EQ(ImmediateField("1234").View(), "0011010000010010");
  EXPECT_EQ(ImmediateField("FFFF").View(), "1111111111111111");
  EXPECT_EQ(ImmediateField("i8").View(), "00000000");  // no digit reads as 0
  EXPECT_EQ(ImmediateField("5z").View(), "00000101");  // reading stops at the z
  EXPECT_TRUE(ImmediateField("123").Empty());
  // The same fields as numbers, the first character the highest bit.
  const struct {
    std::string_view digits;
    // For '1234' bits is 0x3412, since the low byte comes first in the field. A length of 0 marks
    // text of a size that no immediate has, such as '123'.
    unsigned bits, length;
  } values[] = {{"0A", 0x0A, 8}, {"1234", 0x3412, 16}, {"FFFF", 0xFFFF, 16},
                {"5z", 0x05, 8}, {"@x", 0, 8},         {"123", 0, 0}};
  for (const auto& v : values) {
    EXPECT_EQ(ImmediateValue(v.digits).bits, v.bits) << v.digits;
    EXPECT_EQ(ImmediateValue(v.digits).length, v.length) << v.digits;
  }
  EXPECT_EQ(ByteToBits(0).View(), "00000000");
  EXPECT_EQ(ByteToBits(0x0A).View(), "00001010");
  // Missing places on the right count as 0, so 1010 becomes 10100000. Any character but 1 counts
  // as 0 too, and a ninth one changes nothing.
  EXPECT_EQ(BitsToByte("1010"), 0xA0);
  EXPECT_EQ(BitsToByte("1x1x1x1x"), 0xAA);
  EXPECT_EQ(BitsToByte("111111111"), 0xFF);
}

// The count of digits is part of the rule: '100' consists of digits and is still refused, and so
// is the empty text.
TEST(OperandFields, HexNumbers) {
  EXPECT_TRUE(IsHexNumber("0a"));
  EXPECT_TRUE(IsHexNumber("FFff"));
  EXPECT_FALSE(IsHexNumber("0g"));
  EXPECT_FALSE(IsHexNumber("100"));
  EXPECT_FALSE(IsHexNumber(""));
  EXPECT_FALSE(IsHexNumber("00000"));
}

}  // namespace
}  // namespace brisel
