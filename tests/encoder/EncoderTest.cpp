/*
 * Encodes single statements given as text and checks the bytes together with the four flags that
 * EncodeStatement leaves in the shared State(). One table holds well-formed statements, which must
 * set all four flags; the other holds failures, each with its own mix of flags and sometimes with
 * bytes all the same. CanEncode is checked beside it as the question that leaves the result flags
 * alone. The last test asks only that odd and very long texts give a result of bounded size.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
#include "reference/EncoderWithFlags.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::B;
using testing_support::Hex;

class EncoderTest : public ::testing::Test {
 protected:
  // The encoder looks mnemonics up in this table, so it must be built before the first statement.
  // Building it again for each test changes nothing, as the instruction table's own tests check.
  void SetUp() override { BuildInstructionTable(); }
};

struct ByteCase {
  const char* text;
  const char* bytes;
};

// Expected bytes from the instruction set's reference encodings.
TEST_F(EncoderTest, EncodesWellFormedStatements) {
  // The number of digits, not the value, picks the form: 'jmp 05' is the short EB 05, 'jmp 0105'
  // the near E9 05 01. Words are stored low byte first, so 1234 becomes 34 12. A bare 'b[bp]'
  // still gets a displacement byte of zero, 88 46 00, because mode 00 with that register code
  // means a direct address.
  const ByteCase cases[] = {
      {"nop ", "90"},
      {"nop", "90"},
      {"ret ", "C3"},
      {"ret 0004", "C2 04 00"},
      {"mov al,05", "B0 05"},
      {"mov ax,0005", "B8 05 00"},
      {"push 0005", "68 05 00"},
      {"mov ax,bx", "89 D8"},
      {"xchg ax,ax", "90"},
      {"in al,dx", "EC"},
      {"out 60,al", "E6 60"},
      {"j nz,05", "75 05"},
      {"j e,1234", "0F 84 34 12"},
      {"mov b[bp],al", "88 46 00"},
      {"mov w[bp+0123],cx", "89 8E 23 01"},
      {"adc b[bx+si+05],07", "80 50 05 07"},
      {"shld ax,bx,03", "0F A4 D8 03"},
      {"db 41", "41"},
      {"dw 1234", "34 12"},
      {"adc al,05", "14 05"},
      {"adc bl,05", "80 D3 05"},
      {"push es", "06"},
      {"push fs", "0F A0"},
      {"pop gs", "0F A9"},
      {"pop cs", "00"},
      {"xchg bx,ax", "93"},
      {"xchg ax,bx", "93"},
      {"xchg bx,cx", "87 CB"},
      {"shl al", "D0 E0"},
      {"sal al", "D0 E0"},
      {"mov b[bx+si+05],bl", "88 58 05"},
      {"mov bl,b[bx+si+05]", "8A 58 05"},
      {"movsx ax,bl", "0F BE C3"},
      {"sbb ax,1234", "1D 34 12"},
      {"callf 1234,5678", "9A 34 12 78 56"},
      {"int 03", "CD 03"},
      {"enter 0010,00", "C8 10 00 00"},
      {"imul cx,dx", "0F AF D1"},
      {"mov ah,13", "B4 13"},
      {"mov bp,011C", "BD 1C 01"},
      {"int 10", "CD 10"},
      {"xor ah,ah", "30 E4"},
      {"mov es,ax", "8E C0"},
      {"mov ax,ds", "8C D8"},
      {"movm al,1234", "A0 34 12"},
      {"movm 1234,ax", "A3 34 12"},
      {"set e,al", "0F 94 C0"},
      {"loop FE", "E2 FE"},
      {"jmp 05", "EB 05"},
      {"jmp 0105", "E9 05 01"},
      {"call w[bx]", "FF 17"},
      {"bt w[bx],ax", "0F A3 07"},
      {"bt b[bx],05", "0F BA 27 05"},
      {"rep_movsb ", "F3 A4"},
      {"repne_scasb ", "F2 AE"},
      {"aad ", "D5 0A"},
      {"lea si,w[bx+di+10]", "8D 71 10"},
      {"mov w[1234],5678", "C7 06 34 12 78 56"},
      {"test al,05", "A8 05"},
      {"inc ax", "40"},
      {"dec b[si]", "FE 0C"},
      {"les di,w[0200]", "C4 3E 00 02"},
      {"rol w[bx+0100],cl", "D3 87 00 01"},
      {"out dx,al", "EE"},
      {"in ax,60", "E5 60"},
  };
  for (const auto& c : cases) {
    const EncodedBytes bytes = EncodeStatement(c.text);
    EXPECT_EQ(Hex(bytes.Span()), c.bytes) << c.text;
    // The flags describe the latest EncodeStatement, so they are read before another statement is
    // encoded.
    EXPECT_TRUE(State().InstructionKnown) << c.text;
    EXPECT_TRUE(State().OperandsValid) << c.text;
    EXPECT_TRUE(State().MemorySyntaxValid) << c.text;
    EXPECT_TRUE(State().OperandSyntaxValid) << c.text;
    EXPECT_TRUE(CanEncode(c.text)) << c.text;
  }
}

struct FlagCase {
  const char* text;
  const char* bytes;
  // Expected InstructionKnown, OperandsValid, MemorySyntaxValid and OperandSyntaxValid, in this
  // order. In these cases a false in either of the first two goes with no bytes at all. A false in
  // one of the last two can come with bytes, so a result that is not empty does not yet mean
  // success.
  bool known, operands, memory, syntax;
};

TEST_F(EncoderTest, ReportsFailuresThroughTheFlags) {
  // Text that is no number still takes the room its length asks for and reads as 0: in 'b[bx+zz]'
  // two characters make an 8-bit displacement, 8A 47 00, and in 'b[zzzz]' four make a 16-bit
  // address, 8A 06 00 00.
  const FlagCase cases[] = {
      {"NOP ", "", false, false, true, true},
      {"ret 04", "", true, false, true, true},
      {"mov ax,05", "", true, false, true, true},
      {"push 05", "", true, false, true, true},
      {"j xx,05", "", true, false, true, true},
      {"mov ax,bx,cx,dx", "", true, false, true, true},
      {"mov ax,", "", true, false, true, false},
      {"movsx al,bl", "", true, false, true, true},
      {"mov w[bx],es", "", true, false, true, true},
      {"add cx,05", "", true, false, true, true},
      // A memory operand that fits no addressing form still fills the pattern partly.
      {"mov al,b[xx]", "8A 00", true, true, false, true},
      // An operand spelled as a class word matches that form as written.
      {"inc r8", "FE C0", true, true, true, false},
      {"int i8", "CD 00", true, true, true, false},
      // Mended: a class word spelled as an earlier operand fails the same way, although the last
      // operand has a class.
      {"mov sr,w[0102]", "8E 30 10 08", true, true, true, false},
      {"mov r8,al", "88 C0", true, true, true, false},
      {"", "", false, false, true, true},
      {" nop", "", false, false, true, true},
      {"j", "", true, false, true, true},
      {"mov", "", true, false, true, true},
      {"mov b[", "", true, false, true, true},
      {"mov al,b[", "8A 00", true, true, false, true},
      {"mov al,b[]", "8A 00", true, true, false, true},
      {"mov al,b[+]", "8A 00", true, true, false, true},
      {"mov al,b[si+xyz]", "8A 80", true, true, false, true},
      {"nop  x", "90", true, true, true, false},
      // Mended: what follows a further blank is read into the fields but was never matched.
      {"btr b[bx+0102],dc x", "0F BA B7 02 01 00 DC", true, true, true, false},
      {"mov al,01 x", "B0 00 01", true, true, true, false},
      // Mended: a displacement or address that is no hexadecimal number.
      {"mov al,b[bx+zz]", "8A 47 00", true, true, false, true},
      {"mov al,b[zzzz]", "8A 06 00 00", true, true, false, true},
  };
  // The flags are not reset between cases, so each call has to set them itself: 'ret 04' must
  // report a known instruction right after 'NOP ' reported an unknown one.
  for (const auto& c : cases) {
    const EncodedBytes bytes = EncodeStatement(c.text);
    EXPECT_EQ(Hex(bytes.Span()), c.bytes) << c.text;
    EXPECT_EQ(State().InstructionKnown, c.known) << c.text;
    EXPECT_EQ(State().OperandsValid, c.operands) << c.text;
    EXPECT_EQ(State().MemorySyntaxValid, c.memory) << c.text;
    EXPECT_EQ(State().OperandSyntaxValid, c.syntax) << c.text;
  }
}

TEST_F(EncoderTest, CanEncodeSetsNoneOfTheResultFlags) {
  // Starting from false makes a write visible: encoding 'mov al,b[xx]' with EncodeStatement would
  // turn the first two of these flags true.
  State().InstructionKnown = false;
  State().OperandsValid = false;
  State().MemorySyntaxValid = false;
  // True although the address is malformed: CanEncode tells whether a form of the instruction
  // takes the operands, not whether the text inside the brackets can be read. 'mov ax,05' fails
  // because no form takes a two-digit value for a 16-bit register.
  EXPECT_TRUE(CanEncode("mov al,b[xx]"));
  EXPECT_FALSE(CanEncode("mov ax,05"));
  EXPECT_FALSE(CanEncode("NOP "));
  EXPECT_FALSE(State().InstructionKnown);
  EXPECT_FALSE(State().OperandsValid);
  EXPECT_FALSE(State().MemorySyntaxValid);
}

TEST_F(EncoderTest, SurvivesHostileTexts) {
  std::string longOperand(100000, 'b');
  const std::string texts[] = {
      "mov " + longOperand,
      "mov al,b[" + longOperand + "]",
      "mov al,w[" + std::string(5000, '+') + "]",
      "mov " + std::string(3000, ','),
      B("mov ах,бх"),
      B("mov \xF0\x9F\x98\x80,05"),
      "mov ]",
      "mov [",
      "mov al,b[bx+si+0102+]",
      std::string(1, '\0'),
      "mov \0,05",
      "        ",
      "shld ax,bx,03,",
      "shld ax,bx,03 ,x",
      "int 05 1",
      "mov ax,bx cx",
      "mov al,b[bx] w[bx+1234]",
  };
  // No exact bytes are expected here, only that both calls return and that the result stays within
  // eight bytes, however long the operand is.
  for (const auto& text : texts) {
    const EncodedBytes bytes = EncodeStatement(text);
    EXPECT_LE(bytes.Size(), 8u);
    (void)CanEncode(text);
  }
}

}  // namespace
}  // namespace brisel
