#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/passes/BuildStatements.h"
#include "library/passes/Passes.h"
#include "support/CompileFixture.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::B;
using testing_support::BN;
using testing_support::U;

TEST(NormaliseOperand, RewritesNumbersAsHexDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"$0100", "0100"},
      {"$e9", "e9"},
      {"5", "05"},
      {"10", "0A"},
      {"255", "FF"},
      {"256", "0100"},
      {"65535", "FFFF"},
      {"65536", "10000"},
      {"\"A\"", "41"},
      {"@word", "@word"},
      {"b[bx+si]", "b[bx+si]"},
      {"", ""},
      {"5abc", "5abc"},
      {"99999999999", "99999999999"},
      {"\"AB\"", "\"AB\""},
      {"\"Я\"", "DF"},
      {"$", ""},
      {"4095", "0FFF"},
  };
  for (auto [in, out] : cases) {
    bool unencodable = false;
    EXPECT_EQ(NormaliseOperand(B(in), unencodable, false), out) << in;
    EXPECT_FALSE(unencodable) << in;
  }
}

// A character literal as the bytes of a text handed over as characters give it: the code of a
// character of the code page, escaped or not; one that the code page lacks is unencodable and
// stays as written. Read as a file's bytes, an escape is four characters: no literal.
TEST(NormaliseOperand, ReadsCharacterLiteralsOfEscapedText) {
  const struct {
    const char* operand;
    bool escaped;
    const char* out;  // "" for the operand as written
    bool unencodable;
  } cases[] = {
      {"\"ü\"", true, "", true},           {"\"☃\"", true, "", true},
      {"\"\xC2\x98\"", true, "98", false},  // U+0098 is escaped, and has a code
      {"\"Ж\"", true, "C6", false},        {"\"€\"", true, "88", false},
      {"\"☃☃\"", true, "", false},  // two characters: a string, not a literal
      {"\"☃\"", false, "", false},         {"\"\xC2\x98\"", false, "", false},
  };
  for (const auto& c : cases) {
    bool unencodable = false;
    const std::string in = B(c.operand);
    EXPECT_EQ(NormaliseOperand(in, unencodable, c.escaped), *c.out ? std::string(c.out) : in)
        << c.operand << " " << c.escaped;
    EXPECT_EQ(unencodable, c.unencodable) << c.operand << " " << c.escaped;
  }
  bool unencodable = false;
  EXPECT_EQ(NormaliseOperand("\"\x98\"", unencodable, false), "98");  // a file's byte 98h
  EXPECT_FALSE(unencodable);
}

struct TokenCase {
  const char* line;
  const char* label;
  const char* mnemonic;
  std::vector<const char*> operands;
};

TEST(TokeniseLine, CutsLabelMnemonicAndOperands) {
  const TokenCase cases[] = {
      {"mov ax, bx", "", "mov", {"ax", "bx"}},
      {"   nop", "", "nop", {""}},
      {"start:", "start", "", {""}},
      {"my label: nop", "mylabel", "nop", {""}},
      {".loop: dec cx", ".loop", "dec", {"cx"}},
      {"; only a comment: here", "", "", {""}},
      {"", "", "", {""}},
      {"mov al,\";\" ; comment", "", "mov", {"al", "3B"}},
      {"db \"a;b,c\"", "", "db", {"\"a;b,c\""}},
      {"db \"a b\" , 5", "", "db", {"\"a b\"", "05"}},
      {"mov\tax,bx", "", "mov\tax,bx", {""}},
      {"x: y: nop", "x", "y", {"nop"}},  // every colon sends what follows to the mnemonic field
      {"mov cx,$0005", "", "mov", {"cx", "0005"}},
      {"jne @skip", "", "jne", {"@skip"}},
      {"mov ax,", "", "mov", {"ax", ""}},
  };
  for (const auto& c : cases) {
    const LineTokens t = TokeniseLine(c.line, false);
    EXPECT_EQ(t.Label, c.label) << c.line;
    EXPECT_EQ(t.Mnemonic, c.mnemonic) << c.line;
    ASSERT_EQ(t.Operands.size(), c.operands.size()) << c.line;
    for (std::size_t k = 0; k < t.Operands.size(); ++k) {
      EXPECT_EQ(t.Operands[k], c.operands[k]) << c.line;
    }
  }
}

// A line ends at a LF, a CR right before it being part of the line end; a CR alone is a character
// of its line (a file's lone CR is made a LF when it is read, a text's is escaped).
TEST(SourceLines, EndAtALineFeed) {
  EXPECT_TRUE(SourceLines("").empty());
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(SourceLines("a\r\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(SourceLines("a\r\n"), (Lines{"a", ""}));
  EXPECT_EQ(SourceLines("a\rb\nc\r\nd"), (Lines{"a\rb", "c", "d"}));
  EXPECT_EQ(SourceLines("\r\n\r\n"), (Lines{"", "", ""}));
  EXPECT_EQ(SourceLines("\n\r\n"), (Lines{"", "", ""}));
  EXPECT_EQ(SourceLines("\r\r\nx\n"), (Lines{"\r", "x", ""}));
  EXPECT_EQ(SourceLines("\n"), (Lines{"", ""}));
  EXPECT_EQ(SourceLines("\r"), (Lines{"\r"}));
}

class Pass1Test : public testing_support::CompileTest {
 protected:
  const StatementList& Build(const std::string& source) {
    State().QuotesClosed = State().OperandsValid = State().ValueInRange = true;
    State().SymbolDuplicated = false;
    // The statements view the source text, which lives in the compile state as in a compile.
    State().SourceText = U(source);
    UseSourceText(State());
    BuildStatementList(State(), State().Source, State().SourceEscaped);
    return State().Statements;
  }
  static std::string Describe(const Statement& st) {
    const bool escaped = State().SourceEscaped;
    const StatementList& list = State().Statements;
    std::string d = BN(list.LabelOf(st), escaped) + "|" + BN(list.MnemonicOf(st), escaped);
    for (const TextId op : list.OperandIds(st)) d += "|" + BN(list.Text(op), escaped);
    return d;
  }
};

TEST_F(Pass1Test, TheHostProgramGivesTwentyTwoStatements) {
  const auto& list = Build(testing_support::kHelloProgram);
  // The empty line after the final line end is a statement that is counted, not stored.
  ASSERT_EQ(list.Counted(), 22);
  ASSERT_EQ(list.Count(), 21);
  ASSERT_EQ(list.BlankCount(), 1);
  ASSERT_NE(list.Last(), nullptr);
  EXPECT_EQ(list.Last()->Line, 18);
  EXPECT_EQ(Describe(list[0]), "|org|0100");
  EXPECT_EQ(Describe(list[1]), "|mov|ah|13");
  EXPECT_EQ(Describe(list[10]), "|mov|bp|@word");
  EXPECT_EQ(Describe(list[15]), "word||");
  EXPECT_EQ(Describe(list[16]), "|db|48");
  EXPECT_EQ(Describe(list[20]), "|db|6F");
  EXPECT_EQ(list[16].Line, 17);
  for (const auto& st : list.Items()) EXPECT_TRUE(st.ShortForm);
}

TEST_F(Pass1Test, RecordsLabelsJumpsAndData) {
  const struct {
    const char* source;
    std::vector<const char*> statements;
  } cases[] = {
      {"start:\r\n.loop: dec cx", {"start||", "start.loop|dec|cx"}},
      {".loop: nop", {".loop|nop|"}},
      {"jne @skip\r\nsetz al", {"|j|ne|@skip", "|set|z|al"}},
      {"jmp @x\r\njmpf 1,2\r\njcxz @x\r\nJNE @x",
       {"|jmp|@x", "|jmpf|01|02", "|jcxz|@x", "|JNE|@x"}},
      {"jne", {"|j|ne|"}},
      {"jne a,b", {"|j"}},  // kept, with no operands, so that the encoder rejects it
      {"x: db 1,\"AB\",$ff", {"x|db|01", "|db|41", "|db|42", "|db|ff"}},
      {"x: db \"\"\r\nnop", {"|nop|"}},
      {"db \"a;b,c\"", {"|db|61", "|db|3B", "|db|62", "|db|2C", "|db|63"}},
      // Bytes repeated across lines and operands, written as characters and as numbers, one
      // line of them under a label already defined (kept without it).
      {"a: db \"aba\",97\r\nb: db 61,\"a\",$61\r\na: db \"b\"",
       {"a|db|61", "|db|62", "|db|61", "|db|61", "b|db|3D", "|db|61", "|db|61", "|db|62"}},
      {"mov al,\"A\"\r\nmov ax,\"AB\"", {"|mov|al|41", "|mov|ax|\"AB\""}},
      {"a: nop\r\n.x: nop\r\nb: nop\r\n.x: nop", {"a|nop|", "a.x|nop|", "b|nop|", "b.x|nop|"}},
      {"db \"\xC2\x98\"", {"|db|98"}},
      // Characters outside the code page are kept in labels, joined ones too, and operands.
      {"a☃: nop\r\n.x★: jmp @.x★\r\ndb \"Ж\",\"\"", {"a☃|nop|", "a☃.x★|jmp|@.x★", "|db|C6"}},
  };
  for (const auto& c : cases) {
    const auto& list = Build(c.source);
    ASSERT_EQ(static_cast<std::size_t>(list.Count()), c.statements.size()) << c.source;
    for (std::size_t i = 0; i < c.statements.size(); ++i) {
      EXPECT_EQ(Describe(list[static_cast<Int16>(i)]), c.statements[i]) << c.source;
    }
  }
}

// A text read in pieces, each ending with a line end, makes the statements of the text read
// whole: a line goes on in the next piece only from its start, a piece's last line end makes no
// line of its own, and no piece is read once the next is asked for (each lives in a buffer that
// is written over then). The pieces fall at CR LF pairs, at LFs alone, inside runs of blank lines
// and between a label and its local labels.
TEST_F(Pass1Test, MakesTheStatementsOfATextReadInPieces) {
  std::string source;
  for (int i = 0; source.size() < 200 * 1024; ++i) {
    source += "l" + std::to_string(i) + ": mov ax,bx  ; a comment\r\n";
    source += ".in: jne @.in\n";
    source += "    db \",\",7\r\n";
    source += "mov  b[bx + si], 5\r\n";  // blanks inside an operand: cut the slow way
    source += "; " + std::string(static_cast<std::size_t>(100 + i % 200), '-') + "\r\n\r\n";
  }
  const auto described = [] {
    std::vector<std::string> all;
    for (const Statement& st : State().Statements.Items())
      all.push_back(std::to_string(st.Line) + " " + Describe(st));
    all.push_back("counted " + std::to_string(State().Statements.Counted()));
    return all;
  };
  State().SourceEscaped = false;  // the bytes of a file
  BuildStatementList(State(), source, false);
  const std::vector<std::string> expected = described();
  // The piece ends: after the LFs at these steps, the last one behind the text's last line.
  for (const std::size_t step : {1u, 7u, 5000u, 70000u}) {
    std::vector<std::size_t> ends;
    for (std::size_t at = 0, lf = 0; (lf = source.find('\n', at)) != std::string::npos;) {
      at = lf + 1;
      if (ends.empty() ? at >= step : at - ends.back() >= step) ends.push_back(at);
    }
    ends.push_back(source.size());
    std::size_t given = 0;
    std::string buffer;
    BuildStatementList(
        State(), source.size(),
        [&] {
          std::fill(buffer.begin(), buffer.end(), 'Z');
          const std::size_t from = given == 0 ? 0 : ends[given - 1];
          buffer.assign(source, from, ends[given] - from);
          ++given;
          return SourcePiece{buffer, given == ends.size()};
        },
        false);
    EXPECT_EQ(given, ends.size()) << step;
    EXPECT_EQ(described(), expected) << step;
  }
}

}  // namespace
}  // namespace brisel
