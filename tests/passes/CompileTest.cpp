// Whole compiles: small sources with the result code, line and bytes they must give.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/driver/CompileState.h"
#include "library/passes/Passes.h"
#include "support/CompileFixture.h"

namespace brisel {
namespace {

using testing_support::CompileResult;
using testing_support::kHelloBytes;
using testing_support::kHelloProgram;

struct Case {
  const char* name;
  std::string source;
  int code;
  int line;
  const char* bytes;  // nullptr: no output file may be left
};

class Compiles : public testing_support::CompileTest {
 protected:
  void Expect(const Case& c) {
    const CompileResult r = Compile(c.source);
    EXPECT_EQ(r.code, c.code) << c.name;
    if (c.line >= 0) {
      EXPECT_EQ(r.line, c.line) << c.name;
    }
    if (c.bytes) {
      EXPECT_TRUE(r.outputExists) << c.name;
      EXPECT_EQ(r.output, c.bytes) << c.name;
    } else {
      EXPECT_FALSE(r.outputExists) << c.name;
    }
  }
};

std::string L(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

TEST_F(Compiles, SourcesGiveTheirCodeLineAndBytes) {
  const Case cases[] = {
      {"host program", kHelloProgram, 0, 18, kHelloBytes},
      {"empty source", "", 0, -1, ""},
      {"only directives", L({"org $0100", "start:", "", "rb 4", "org $0200"}), 0, 6, ""},
      {"rb before code", L({"rb 4", "db 1"}), 0, 3, "00 00 00 00 01"},
      {"rb before org only", L({"db 1", "rb 4", "org $0300", "rb 2", ""}), 0, 6, "01"},
      {"org moves labels only", L({"org $0100", "db 1", "org $0200", "db 2"}), 0, 5, "01 02"},
      {"label on org line", L({"db 1", "x: org $0100", "dw @x"}), 0, 4, "01 01 00"},
      {"label on rb line", L({"org $0100", "x: rb 2", "dw @x"}), 0, 4, "00 00 00 01"},
      {"label on its own line", L({"org $10", "x:", "nop", "dw @x"}), 0, 5, "90 10 00"},
      {"org 256 in decimal", L({"org 256", "x: dw @x"}), 0, 3, "00 01"},
      {"org $8000 counts up", L({"org $8000", "nop", "x: dw @x"}), 0, 4, "90 01 80"},
      {"rb 16 in decimal", L({"org 0", "rb 16", "x: dw @x"}), 0, 4,
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 10 00"},
      {"rb 0 and rb $00", L({"rb 0", "rb $00", "x: dw @x"}), 0, 4, "00 00"},
      {"mov cx,5 widened", L({"mov cx,5"}), 0, 2, "B9 05 00"},
      // Statements of one text are made once and each placed, sized and resolved on its own.
      {"repeated statement widened", L({"mov cx,5", "x: mov cx,5", "mov   cx,5 ; again"}), 0, 4,
       "B9 05 00 B9 05 00 B9 05 00"},
      {"repeated jump", L({"a: jmp @a", "jmp @a", "b:  jmp @a"}), 0, 4, "EB FE EB FC EB FA"},
      {"repeated memory reference",
       L({"mov al,b[bx+@table]", "mov al,b[bx+@table]", "table: db 1"}), 0, 4,
       "8A 47 06 8A 47 06 01"},
      {"forward reference", L({"jmp @next", "nop", "nop", "nop", "nop", "nop", "next: nop"}), 0, 8,
       "EB 05 90 90 90 90 90 90"},
      {"backward jne is EE", L({"back: rb 16", "jne @back"}), 0, 3,
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 75 EE"},
      {"memory reference after [", L({"org $0100", "mov ax,w[@var]", "var: dw 0"}), 0, 4,
       "8B 06 04 01 00 00"},
      {"byte displacement", L({"mov al,b[bx+@tab]", "tab: db 7"}), 0, 3, "8A 47 03 07"},
      {"call gets a displacement", L({"call @proc", "proc: ret"}), 0, 3, "E8 00 00 C3"},
      {"call through memory", L({"org $0100", "call w[@vector]", "vector: dw 0"}), 0, 4,
       "FF 16 04 01 00 00"},
      {"jcxz and loopne", L({"again: nop", "jcxz @done", "loopne @again", "done: nop"}), 0, 5,
       "90 E3 02 E0 FB 90"},
      {"local label before any global",
       L({"jmp @.start", ".start: nop", "main: jmp @.start", ".start: nop"}), 0, 5,
       "EB 00 90 EB 00 90"},
      {"local reference on a global label's line", L({"main: jmp @.x", ".x: nop"}), 0, 3,
       "EB 00 90"},
      {"one local reference under two globals",
       L({"a: jmp @.x", ".x: nop", "b: jmp @.x", "nop", ".x: nop"}), 0, 6, "EB 00 90 EB 01 90 90"},
      {"two references in one statement", L({"org $0100", "mov w[@v],@v", "v: dw 0"}), 0, 4,
       "C7 06 06 01 06 01 00 00"},
      // Failures.
      {"unclosed db string", L({"nop", "db \"abc"}), 6, 2, nullptr},
      {"lone quote in db", L({"db \""}), 6, 1, nullptr},
      {"label defined twice", L({"a: nop", "a: nop"}), 10, 2, nullptr},
      {"symbol not found", L({"nop", "jmp @nowhere"}), 3, 2, nullptr},
      {"symbols are case-sensitive", L({"word: nop", "mov bp,@Word"}), 3, 2, nullptr},
      {"unknown mnemonic in the middle", L({"nop", "frob ax", "nop"}), 1, 2, nullptr},
      // The last code statement failing in pass 2 is reported at its own line, not at the end.
      {"unknown mnemonic last", L({"nop", "frob ax"}), 1, 2, nullptr},
      {"upper-case mnemonic", L({"NOP"}), 1, 1, nullptr},
      {"tab is no separator", L({"mov\tax,bx"}), 1, 1, nullptr},
      {"bad operand combination", L({"mov ax,bx,cx"}), 2, 1, nullptr},
      {"bad memory syntax", L({"mov al,b[xx]", "nop"}), 4, 1, nullptr},
      {"three-digit displacement", L({"mov al,b[si+xyz]", "nop"}), 4, 1, nullptr},
      {"class word as operand", L({"inc r8", "nop"}), 5, 1, nullptr},
      {"class word as first operand", L({"mov sr,w[0102]", "nop"}), 5, 1, nullptr},
      {"org $100 is three digits", L({"org $100"}), 2, 1, nullptr},
      {"org without operand", L({"nop", "org"}), 2, 2, nullptr},
      {"rb with a symbol", L({"x: rb @x"}), 2, 1, nullptr},
      {"loop out of reach", L({"top: rb 200", "loop @top"}), 7, 2, nullptr},
      {"loop through a register", L({"loop bx", "nop"}), 7, 1, nullptr},
      {"include with two operands", L({"nop", "include a,b"}), 2, 2, nullptr},
      {"missing include", L({"nop", "nop", "include missing.inc"}), 9, 3, nullptr},
      // Mended: a conditional jump with two operands is reported, not dropped.
      {"jne with two operands", L({"nop", "jne @a,@b"}), 2, 2, nullptr},
      // Mended: a character that Windows-1251 cannot hold is out of range.
      {"db string outside the code page", L({"nop", "db \"aü\""}), 7, 2, nullptr},
      {"literal outside the code page", L({"mov al,\"ü\""}), 7, 1, nullptr},
      {"Cyrillic db string", L({"db \"Привет\""}), 0, 2, "CF F0 E8 E2 E5 F2"},
      // Mended: a displacement of several terms is their sum (bytes from the 8086 encoding: 8A /r
      // with mod 01 and an 8-bit displacement, mod 10 and a 16-bit one, mod 00 r/m 110 an address).
      {"label plus number as an address", L({"org $0100", "mov ax,w[@arr+02]", "arr: dw $1234"}), 0,
       4, "8B 06 06 01 34 12"},
      {"number plus label as an address", L({"org $0100", "mov ax,w[02+@arr]", "arr: dw $1234"}), 0,
       4, "8B 06 06 01 34 12"},
      {"two short numbers", L({"mov al,b[bx+05+06]"}), 0, 2, "8A 47 0B"},
      {"two short numbers above 7F", L({"mov al,b[bx+70+20]"}), 0, 2, "8A 87 90 00"},
      {"a four-digit term makes it 16 bits", L({"mov al,b[bx+0001+02]"}), 0, 2, "8A 87 03 00"},
      {"the sum wraps at 10000h", L({"mov al,b[bx+FFFF+0002]"}), 0, 2, "8A 87 01 00"},
      {"two registers, a label and a number", L({"mov al,b[bx+si+@t+01]", "t: db 5"}), 0, 3,
       "8A 40 04 05"},
      {"number before the label", L({"mov al,b[bx+01+@t]", "t: db 5"}), 0, 3, "8A 47 04 05"},
      {"each label its own value", L({"mov al,b[bx+@a+@b]", "a: db 1", "b: db 2"}), 0, 4,
       "8A 47 07 01 02"},
      {"a label sum that grows", L({"mov al,b[bx+@t+7F]", "t: db 5"}), 0, 3, "8A 87 83 00 05"},
      {"two numbers without a register", L({"mov al,b[12+34]"}), 0, 2, "8A 06 46 00"},
      {"every label of a sum must exist", L({"mov al,b[bx+@a+@nowhere]", "a: db 1"}), 3, 1,
       nullptr},
      {"lone two-digit address", L({"mov al,b[12]", "nop"}), 4, 1, nullptr},
      // Mended: an rb count of 8000h or more would move the counter back.
      {"rb $8000", L({"rb $8000", "nop"}), 12, 1, nullptr},
      {"rb 40000", L({"nop", "rb 40000", "nop"}), 12, 2, nullptr},
      {"rb $FFFF", L({"rb $FFFF"}), 12, 1, nullptr},
      // Mended: an operand without a class where the instruction takes none is its syntax.
      {"nop x", L({"nop x"}), 5, 1, nullptr},
      {"rep_movsb x", L({"rep_movsb x", "nop"}), 5, 1, nullptr},
      {"nop ax is a combination", L({"nop ax"}), 2, 1, nullptr},
  };
  for (const Case& c : cases) Expect(c);
}

// A text handed over with characters that the code page lacks: each is a character of its own,
// in labels, references and comments alike; only as a value (a db string or a character literal)
// is it out of range. U+0098 and the letters of the code page are their bytes, and so is a CR or
// LF that ends no line.
TEST_F(Compiles, CharactersOutsideTheCodePageAreCharactersOfTheirOwn) {
  const Case cases[] = {
      {"labels that differ in such a character", L({"a☃: nop", "a★: nop", "a?: nop", "a: nop"}), 0,
       5, "90 90 90 90"},
      {"a reference finds its own label", L({"jmp @a☃", "a★: nop", "a☃: nop"}), 0, 4,
       "EB 01 90 90"},
      {"local labels under such globals",
       L({"g☃:", ".l☃: nop", "jmp @.l☃", "h★:", ".l☃: jmp @.l☃"}), 0, 6, "90 EB FD EB FE"},
      {"a character of two UTF-16 units", L({"\U0001F600: nop", "jmp @\U0001F600"}), 0, 3,
       "90 EB FD"},
      {"a memory reference", L({"mov ax,w[@v☃]", "v☃: dw 5"}), 0, 3, "8B 06 04 00 05 00"},
      {"in a comment", L({"nop ; ☃", "x: db 1,\"Ж\" ; ★"}), 0, 3, "90 01 C6"},
      {"U+0098 is the byte 98h", L({"db \"\u0098\"", "x\u0098: db \"\u0098Ж\"", "dw @x\u0098"}), 0,
       4, "98 98 C6 01 00"},
      {"the euro sign is in the code page", L({"mov al,\"€\""}), 0, 2, "B0 88"},
      {"in a db string", L({"nop", "db \"x☃\""}), 7, 2, nullptr},
      {"as a character literal", L({"mov al,\"☃\"", "nop"}), 7, 1, nullptr},
      {"two of them are a string", L({"mov ax,\"☃☃\""}), 2, 1, nullptr},
      {"as a mnemonic", L({"nop", "☃ ax"}), 1, 2, nullptr},
      {"a label defined twice", L({"a☃: nop", "a★: nop", "a☃: nop"}), 10, 3, nullptr},
      {"a label that is not there", L({"a☃: nop", "jmp @a★"}), 3, 2, nullptr},
      // Only CR LF ends a line of such a text: a CR or LF alone is a character of its line.
      {"a lone LF", "nop\nnop\r\n", 1, 1, nullptr},
      {"a lone CR", "nop\rfrob\r\nnop\r\n", 1, 1, nullptr},
      {"in labels", "a\r: nop\r\njmp @a\r\r\n", 0, 3, "90 EB FD"},
      {"as values", "db \"\n\"\r\nmov al,\"\r\"\r\n", 0, 3, "0A B0 0D"},
      {"a line of a lone LF", "nop\r\n\n\r\nnop\r\n", 1, 2, nullptr},
  };
  for (const Case& c : cases) Expect(c);
}

// An include file whose name has such a character is found, and named by the result.
TEST_F(Compiles, AnIncludeNamedWithSuchACharacterIsFoundAndNamed) {
  folder.Write("☃.inc", "nop\r\njmp @nowhere\r\n");
  CompileResult r = Compile(L({"nop", "include ☃.inc"}));
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(testing_support::N(r.file), "☃.inc");
  r = Compile(L({"include ★.inc"}));
  EXPECT_EQ(r.code, 9);
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(testing_support::N(r.file), "");
}

TEST_F(Compiles, TheHostProgramPlacesWordAt011C) {
  const CompileResult r = Compile(kHelloProgram);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, 33);
  const auto& list = State().Statements;
  EXPECT_EQ(list.Counted(), 22);
  EXPECT_EQ(list[15].Offset, 0x011C);
  // The reference is a whole operand: pass 3 gives it the number, which pass 4 writes.
  const auto& given = State().GivenValues;
  const auto value = std::find_if(given.begin(), given.end(), [](const GivenValue& v) {
    return v.statement == 10 && v.operand == 1;
  });
  ASSERT_NE(value, given.end());
  EXPECT_EQ(value->value, 0x011C);
  EXPECT_EQ(r.passesShown, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(Compiles, SizingFollowsTheShortPlaceholderRule) {
  ASSERT_EQ(Compile(L({"mov cx,$05", "mov bp,@word", "jmp @next", "back: jne @back",
                       "next: mov ax,w[@var]", "word:", "var: nop"}))
                .code,
            0);
  const auto& list = State().Statements;
  // The widened mov is accepted in its short text again, so its ShortForm is set again.
  const std::pair<bool, int> expected[] = {{true, 3}, {false, 3}, {true, 2}, {true, 2}, {true, 4}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list[static_cast<Int16>(i)].ShortForm, expected[i].first) << i;
    EXPECT_EQ(list[static_cast<Int16>(i)].Size, expected[i].second) << i;
  }
  EXPECT_EQ(list.Operand(list[0], 1), "0005");
}

TEST_F(Compiles, FailuresInPassOneShowNoLaterSteps) {
  folder.Write("out.com", "old");
  const CompileResult r = Compile(L({"a: nop", "a: nop"}));
  EXPECT_EQ(r.code, 10);
  EXPECT_EQ(r.passesShown, (std::vector<int>{1, 5}));
  EXPECT_FALSE(r.outputExists);
}

TEST_F(Compiles, UnknownMnemonicInPassFourClearsBothFlags) {
  const CompileResult r = Compile(L({"nop", "frob", "nop"}));
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(State().InstructionKnown);
  EXPECT_FALSE(State().OperandsValid);
}

TEST_F(Compiles, ACompileAfterAFailureReportsOnlyItsOwnFailures) {
  EXPECT_EQ(Compile(L({"db \"x"})).code, 6);
  EXPECT_EQ(Compile(L({"jmp @nowhere"})).code, 3);
  EXPECT_EQ(Compile(L({"nop"})).code, 0);
}

TEST_F(Compiles, ALongerOldOutputIsReplaced) {
  folder.Write("out.com", std::string(100, 'x'));
  const CompileResult r = Compile(L({"nop"}));
  EXPECT_EQ(r.output, "90");
}

TEST_F(Compiles, ValuesThatOutgrowTheShortFormRelaxTheJump) {
  // A forward jmp over 200 bytes becomes the near jump, and the labels after it move.
  CompileResult r = Compile(L({"jmp @far", "rb 200", "far: nop", "dw @far"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output.substr(0, 8), "E9 C8 00");
  EXPECT_EQ(r.output.substr(r.output.size() - 8), "90 CB 00");
  // A conditional jump takes its long form.
  r = Compile(L({"jne @far", "rb 200", "far: nop"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output.substr(0, 11), "0F 85 C8 00");
  // Each je jumps over the next one and an rb 124: the last one needs the long form, and each
  // one that grows pushes the one before it out of reach.
  std::string cascade = "je @t0\r\nrb 124\r\n";
  for (int i = 1; i < 4; ++i) {
    cascade += "je @t" + std::to_string(i) + "\r\nt" + std::to_string(i - 1) + ": rb 124\r\n";
  }
  cascade += "nop\r\nnop\r\nnop\r\nnop\r\nt3: nop\r\n";
  r = Compile(cascade);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, 517);
  EXPECT_EQ(r.output.substr(0, 11), "0F 84 80 00");
  EXPECT_EQ(r.output.substr(3 * 128 * 3, 11), "0F 84 80 00");
}

TEST_F(Compiles, GrowthBeforeAnOrgMovesNothingAfterIt) {
  // The jne over the rb grows; the org behind it sets the counter, so "after" stays at 0200 and
  // the short jmp back across the org still reaches its label.
  const CompileResult r =
      Compile(L({"org $0100", "top: jne @mid", "rb 200", "mid: nop", "org $0200", "after: nop",
                 "jmp @after", "dw @after", "dw @mid"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output.substr(0, 11), "0F 85 C8 00");
  EXPECT_EQ(r.output.substr(r.output.size() - 20), "90 EB FD 00 02 CC 01");
}

TEST_F(Compiles, ByteDisplacementsOutOfReachGrowToo) {
  const CompileResult r = Compile(L({"mov al,b[bx+@tab]", "rb 300", "tab: db 7"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output.substr(0, 11), "8A 87 30 01");
}

TEST_F(Compiles, OutputThatCannotBeWrittenIsAFailure) {
  CompileResult r = Compile(L({"nop"}), folder.File("missing/out.com"));
  EXPECT_EQ(r.code, 11);
  EXPECT_FALSE(r.outputExists);
  std::filesystem::create_directory(folder.File("dir"));
  r = Compile(L({"nop"}), folder.File("dir"));
  EXPECT_EQ(r.code, 11);
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("dir")));
  r = Compile(L({"nop"}), "");
  EXPECT_EQ(r.code, 11);
}

}  // namespace
}  // namespace brisel

namespace brisel {
namespace {

// The safety net of pass 4: a statement whose bytes disagree with the size it was placed with
// stops the compile instead of moving every label after it.
TEST_F(Compiles, PassFourRefusesBytesThatDisagreeWithTheSize) {
  ASSERT_EQ(Compile(L({"nop"})).code, 0);  // every flag at its no-failure value
  BuildStatementList(State(), "nop\r\njmp $0105\r\nnop", false);
  AssignOffsets(State());
  ASSERT_EQ(State().Statements.Count(), 3);
  ASSERT_EQ(State().Statements[1].Size, 3);
  State().Statements[1].Size = 2;  // as if it had been placed as the two-byte short jump
  State().ValueInRange = true;
  State().BytesWritten = 0;
  WriteOutput(State(), State().OutputPath = testing_support::U(folder.File("net.com")));
  RestoreSettled(State());  // the pass goes on past the failure; the result is kept where it was
  EXPECT_FALSE(State().ValueInRange);
  EXPECT_EQ(State().CurrentLine, 2);
  // The output is written whole or not at all: the nop before the statement is not.
  EXPECT_FALSE(folder.Exists("net.com"));
}

}  // namespace
}  // namespace brisel
