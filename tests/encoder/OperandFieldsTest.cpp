#include <gtest/gtest.h>

#include "library/driver/CompileState.h"
#include "library/encoder/OperandFields.h"
#include "reference/EncoderWithFlags.h"
#include "reference/TextForms.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::N;
using testing_support::U;

struct ClassCase {
  const char* text;
  const char* cls;
};

TEST(ClassifyOperand, PutsEachOperandIntoItsClass) {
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
    State().OperandSyntaxValid = std::string_view(c.cls).empty();
    EXPECT_EQ(N(ClassName(ClassifyOperand(U(c.text)))), c.cls) << c.text;
    EXPECT_EQ(State().OperandSyntaxValid, !std::string_view(c.cls).empty()) << c.text;
  }
}

TEST(ClassFromName, ReadsTheClassWordsOfForms) {
  for (int c = 1; c <= 8; ++c) {
    const auto cls = static_cast<OperandClass>(c);
    EXPECT_EQ(ClassFromName(ClassName(cls)), cls) << N(ClassName(cls));
  }
  for (const char* word : {"", "R8", "r", "r88", "i32", "al", "ax", "dx", "m", "cc "})
    EXPECT_EQ(ClassFromName(U(word)), OperandClass::None) << word;
}

TEST(OperandFields, RegisterSegmentAndConditionCodes) {
  EXPECT_EQ(RegisterCode16(u"ax").View(), "000");
  EXPECT_EQ(RegisterCode16(u"di").View(), "111");
  EXPECT_EQ(RegisterCode8(u"bh").View(), "111");
  EXPECT_EQ(SegmentCode(u"fs").View(), "100");
  EXPECT_EQ(SegmentCode(u"gs").View(), "101");
  EXPECT_EQ(ConditionCode(u"ae").View(), "0011");
  EXPECT_EQ(ConditionCode(u"g").View(), "1111");
  EXPECT_EQ(ConditionCode(u"nae").View(), "0010");
  EXPECT_TRUE(RegisterCode16(u"AX").Empty());
  EXPECT_TRUE(ConditionCode(u"c").Empty());
  // A NUL character is a character like any other, not the end of a name.
  EXPECT_TRUE(RegisterCode16(std::u16string_view(u"bp\0", 3)).Empty());
  EXPECT_TRUE(ConditionCode(std::u16string_view(u"\0e", 2)).Empty());
  EXPECT_EQ(ClassOf(std::u16string_view(u"al\0", 3)), OperandClass::None);
  bool valid = true;
  MemoryField(std::u16string_view(u"b[bp\0]", 6), valid);
  EXPECT_FALSE(valid);
}

struct MemoryCase {
  const char* text;
  const char* field;
  bool valid;
};

TEST(MemoryField, GivesModRmAndDisplacement) {
  const MemoryCase cases[] = {
      {"b[bx+si]", "00000", true},
      {"b[bx+si+05]", "0100000000101", true},
      {"w[bx+si+0105]", "100000000010100000001", true},
      {"b[bp]", "0111000000000", true},
      {"b[bp+di]", "00011", true},
      {"w[1234]", "001100011010000010010", true},
      {"b[si+bx]", "0110000001011",
       false},                         // bx is no base here: a displacement of "bx", not digits
      {"b[bx+05+06]", "00111", true},  // three parts: no displacement
      {"b[12]", "00", false},          // two-digit direct address
      {"b[bx+123]", "111", false},     // three-digit displacement
      {"b[xx]", "00", false},
      {"b[]", "00", false},
      {"b[", "00", false},
      {"w[", "00", false},
      {"b[+]", "00", false},  // two empty parts: no displacement and no base
  };
  for (const auto& c : cases) {
    State().MemorySyntaxValid = true;
    EXPECT_EQ(MemoryField(U(c.text)).View(), c.field) << c.text;
    EXPECT_EQ(State().MemorySyntaxValid, c.valid) << c.text;
  }
}

TEST(OperandFields, ImmediatesAndBits) {
  EXPECT_EQ(ImmediateField(u"0A").View(), "00001010");
  EXPECT_EQ(ImmediateField(u"1234").View(), "0011010000010010");
  EXPECT_EQ(ImmediateField(u"FFFF").View(), "1111111111111111");
  EXPECT_EQ(ImmediateField(u"i8").View(), "00000000");  // no digit reads as 0
  EXPECT_EQ(ImmediateField(u"5z").View(), "00000101");  // reading stops at the z
  EXPECT_TRUE(ImmediateField(u"123").Empty());
  EXPECT_EQ(ByteToBits(0).View(), "00000000");
  EXPECT_EQ(ByteToBits(0x0A).View(), "00001010");
  EXPECT_EQ(BitsToByte("1010"), 0xA0);
  EXPECT_EQ(BitsToByte("1x1x1x1x"), 0xAA);
  EXPECT_EQ(BitsToByte("111111111"), 0xFF);
}

TEST(OperandFields, HexNumbers) {
  EXPECT_TRUE(IsHexNumber(u"0a"));
  EXPECT_TRUE(IsHexNumber(u"FFff"));
  EXPECT_FALSE(IsHexNumber(u"0g"));
  EXPECT_FALSE(IsHexNumber(u"100"));
  EXPECT_FALSE(IsHexNumber(u""));
  EXPECT_FALSE(IsHexNumber(u"00000"));
}

}  // namespace
}  // namespace brisel
