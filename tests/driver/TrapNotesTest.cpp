/*
 * Gives TrapNotes one source line at a time, with a fixed context, and checks where its notes
 * stand and what they say. The parameterised test takes lines with a single slip and wants exactly
 * one note; the plain tests take lines that must give none and one line whose four slips must come
 * in order. The context is a pair of functions, so no instruction table or symbol list has to be
 * built first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "library/driver/TrapNotes.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::U;

// The first function answers for mnemonics, the second for symbol names. Both compare exactly, so
// 'MOV' is not found while 'mov' is. The name 'other' is unknown to both, and 'mov ax,other' gives
// no note where 'mov dx,msg' does.
const TrapContext kContext{
    [](std::u16string_view word) {
      constexpr std::array<std::u16string_view, 6> kTable = {u"mov",        u"movsb", u"rep_movsb",
                                                             u"repe_cmpsb", u"int",   u"add"};
      return std::find(kTable.begin(), kTable.end(), word) != kTable.end();
    },
    [](std::u16string_view name) { return name == u"msg" || name == u"start.next"; }};

struct Case {
  const char* line;
  // Counted from 1 in characters, a tab being one: eight blanks and 'mov' put the tab of the first
  // case at 12.
  int column;          // where the one note must stand
  const char* saying;  // a piece of its text
};

class TrapNotesTest : public testing::TestWithParam<Case> {};

TEST_P(TrapNotesTest, OneNoteAtItsPiece) {
  const Case& c = GetParam();
  const std::vector<TrapNote> notes = TrapNotes(U(c.line), kContext);
  ASSERT_EQ(notes.size(), 1u) << c.line;
  EXPECT_EQ(notes[0].column, c.column) << c.line;
  EXPECT_NE(notes[0].text.find(c.saying), std::string::npos) << notes[0].text;
}

// A negative number is answered with its two's complement in hexadecimal: -300 is 65536 - 300 =
// 65236, or $FED4. Only -1 is offered as a byte too, since -300 does not fit one, and -40000 fits
// not even a word.
INSTANTIATE_TEST_SUITE_P(
    Traps, TrapNotesTest,
    testing::Values(Case{"        mov\tax,bx", 12, "tab does not separate"},
                    Case{"start:  MOV ax,bx", 9, "write 'mov', not 'MOV'"},
                    Case{"        Int $21", 9, "write 'int', not 'Int'"},
                    Case{"        jNE @x", 9, "write 'jne', not 'jNE'"},
                    Case{"        mov AX,bx", 13, "write 'ax', not 'AX'"},
                    Case{"        mov al,b[BX+si]", 18, "write 'bx', not 'BX'"},
                    Case{"        rep movsb", 9, "write 'rep_movsb', not 'rep movsb'"},
                    Case{"        repz cmpsb", 9, "write 'repe_cmpsb'"},
                    Case{"        mov dx,msg", 16, "its address is written '@msg'"},
                    Case{"        mov ax,w[bx+msg]", 21, "'@msg'"},
                    Case{"        mov al,0x10", 16, "write '$10', not '0x10'"},
                    Case{"        mov ax,0FFh", 16, "write '$0FF', not '0FFh'"},
                    Case{"        mov al,b[bx+$05]", 21, "write '05', not '$05'"},
                    Case{"        mov al,b[si+10h]", 21, "write '10', not '10h'"},
                    Case{"        mov ax,-1", 16, "'$FFFF' (a word) or '$FF' (a byte)"},
                    Case{"        mov ax,-300", 16, "'$FED4' (a word)"},
                    Case{"        mov ax,-$10", 16, "'$FFF0'"},
                    Case{"        mov ax,-40000", 16, "below -32768"},
                    Case{"data:   dw 1,2,3", 14, "dw takes one value"}));

// Slips inside a string or after a semicolon do not count, and '$' is right for an immediate value
// though wrong inside brackets.
TEST(TrapNotes, CleanLinesAndQuietPlacesGiveNone) {
  for (const char* line : {"        mov ax,bx", "start:  mov dx,@msg", "        db \"A\tB\",0",
                           "        mov ax,bx ; MOV AX,0x10 rep movsb", "        rep_movsb",
                           "        mov al,b[bx+si+05]", "        mov ax,$0100", "",
                           "label:", "        mov ax,other", "        dw 5"}) {
    EXPECT_TRUE(TrapNotes(U(line), kContext).empty()) << line;
  }
}

TEST(TrapNotes, SeveralSlipsOfOneLineComeInColumnOrder) {
  const std::vector<TrapNote> notes = TrapNotes(U("\tMOV DX,msg"), kContext);
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0].column, 1);  // the tab
  EXPECT_EQ(notes[1].column, 2);  // MOV
  EXPECT_EQ(notes[2].column, 6);  // DX
  EXPECT_EQ(notes[3].column, 9);  // msg
}

}  // namespace
}  // namespace brisel
