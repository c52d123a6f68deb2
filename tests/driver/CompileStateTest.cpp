#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"

namespace brisel {
namespace {

CompileState AllClear() {
  CompileState s;
  s.InstructionKnown = s.OperandsValid = s.SymbolsResolved = s.MemorySyntaxValid = true;
  s.OperandSyntaxValid = s.QuotesClosed = s.ValueInRange = s.SourceFileFound = true;
  s.IncludeFailed = s.SymbolDuplicated = false;
  return s;
}

TEST(ChooseErrorCode, TestsTheFlagsInTheirFixedOrder) {
  EXPECT_EQ(CodeNumber(ChooseErrorCode(AllClear())), 0);
  // Each row adds one more failure, ahead of the ones already set in the order of the tests.
  const struct {
    bool CompileState::*flag;
    bool failing;
    int code;
  } order[] = {
      {&CompileState::QuotesClosed, false, 6},       {&CompileState::SymbolsResolved, false, 3},
      {&CompileState::OperandSyntaxValid, false, 5}, {&CompileState::MemorySyntaxValid, false, 4},
      {&CompileState::OperandsValid, false, 2},      {&CompileState::SymbolDuplicated, true, 10},
      {&CompileState::IncludeFailed, true, 8},       {&CompileState::SourceFileFound, false, 9},
      {&CompileState::ValueInRange, false, 7},       {&CompileState::InstructionKnown, false, 1},
  };
  CompileState s = AllClear();
  for (const auto& row : order) {
    CompileState single = AllClear();
    single.*row.flag = row.failing;
    EXPECT_EQ(CodeNumber(ChooseErrorCode(single)), row.code);
    s.*row.flag = row.failing;
    EXPECT_EQ(CodeNumber(ChooseErrorCode(s)), row.code);
  }
}

TEST(CompileState, StartsWithTheLoadTimeValues) {
  const CompileState s;
  EXPECT_FALSE(s.InstructionKnown || s.OperandsValid || s.SymbolsResolved || s.MemorySyntaxValid ||
               s.OperandSyntaxValid || s.QuotesClosed || s.ValueInRange || s.IncludeFailed ||
               s.SourceFileFound || s.SymbolDuplicated);
  EXPECT_TRUE(s.SourceText.empty() && s.Source.empty() && !s.SourceEscaped &&
              s.OutputPath.empty() && s.Statements.Empty());
  EXPECT_EQ(s.BytesWritten, 0);
  EXPECT_EQ(s.LocationCounter, 0);
}

TEST(Int16, ArithmeticFaultsOutsideTheRange) {
  EXPECT_EQ(Add16(32766, 1), 32767);
  EXPECT_EQ(Sub16(-32767, 1), -32768);
  EXPECT_THROW(Add16(32767, 1), Fault);
  EXPECT_THROW(Sub16(-32768, 1), Fault);
  EXPECT_THROW(ToInt16(40000), Fault);
}

TEST(StatementList, HoldsAtMost32767Statements) {
  StatementList list;
  for (int i = 0; i < 32767; ++i) ASSERT_TRUE(list.Append(Statement{}));
  EXPECT_EQ(list.Count(), 32767);
  try {
    (void)list.Append(Statement{});
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.kind, FaultKind::Limit);
  }
}

// Blank statements are not stored but count towards the limit, and a walk ends at the last one.
TEST(StatementList, CountsBlankStatementsTowardsTheLimit) {
  StatementList list;
  Statement st;
  st.Line = 1;
  ASSERT_TRUE(list.Append(st));
  for (int i = 0; i < 32765; ++i) list.CountBlank(static_cast<Int16>(i + 2), "lib.inc");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Counted(), 32766);
  ASSERT_NE(list.Last(), nullptr);
  EXPECT_EQ(list.Last()->Line, 32766);
  EXPECT_EQ(list.Last()->File, "lib.inc");
  EXPECT_EQ(list.BlankCount(), 32765);
  ASSERT_TRUE(list.Append(st));
  EXPECT_THROW(list.CountBlank(1, ""), Fault);
  EXPECT_THROW((void)list.Append(st), Fault);
  list.Clear();
  EXPECT_EQ(list.Counted(), 0);
  EXPECT_EQ(list.Last(), nullptr);
}

TEST(StatementList, FindsTheFirstStatementWithALabel) {
  StatementList list;
  Statement a;
  a.Label = list.Intern("x");
  EXPECT_TRUE(list.Append(Statement{}));
  EXPECT_TRUE(list.Append(Statement(a)));
  EXPECT_FALSE(list.Append(Statement(a)));  // a label is defined once
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindLabel("x"), 1);
  EXPECT_EQ(list.FindLabel("X"), -1);
  EXPECT_GE(list.FindLabel("x"), 0);
}

// Each different text has one number, whoever holds its bytes, through the index's growth and a
// Clear; the numbers give the texts back, from copies of the list's own.
TEST(StatementList, GivesEveryDifferentTextOneNumber) {
  StatementList list;
  EXPECT_EQ(list.Intern(""), 0u);
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) texts.push_back("t" + std::to_string(i * 7919 % 20011));
  std::vector<TextId> ids;
  for (const std::string& text : texts) ids.push_back(list.Intern(text));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string copy = texts[i];  // other bytes, the same text
    EXPECT_EQ(list.Intern(copy), ids[i]) << copy;
    EXPECT_EQ(list.Text(ids[i]), texts[i]);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());  // no two share a number
  std::string scratch = "kept";
  const TextId kept = list.Intern(scratch);
  scratch.replace(0, 4, "gone");  // the same bytes written over
  EXPECT_EQ(list.Text(kept), "kept");
  list.Clear();
  EXPECT_EQ(list.Intern(""), 0u);
  EXPECT_EQ(list.Intern("t1"), 1u);  // numbering starts again
}

// A statement's kind and whether it holds a reference come from its texts; its mnemonic and
// operands are read back in order, and a pass may give an operand another text without touching
// the texts of its own or the next statement.
TEST(StatementList, KnowsStatementsByTheirTexts) {
  StatementList list;
  const struct {
    std::string_view mnemonic;
    std::vector<std::string_view> operands;
    StatementKind kind;
    bool reference;
  } rows[] = {
      {"org", {"0100"}, StatementKind::Org, false},
      {"rb", {"04"}, StatementKind::Rb, false},
      {"", {""}, StatementKind::Empty, false},
      {"include", {"\"x.inc\""}, StatementKind::Empty, false},
      {"mov", {"ax", "w[@var+bx]"}, StatementKind::Code, true},
      {"orgx", {"@a", "bx"}, StatementKind::Code, true},
  };
  for (const auto& row : rows) {
    Statement st;
    list.SetTexts(st, list.Intern(row.mnemonic), row.operands);
    ASSERT_TRUE(list.Append(st));
    const Statement& added = list.Items().back();
    EXPECT_EQ(added.Kind, row.kind) << row.mnemonic;
    EXPECT_EQ(added.HasReference, row.reference) << row.mnemonic;
    EXPECT_EQ(list.MnemonicOf(added), row.mnemonic);
    ASSERT_EQ(list.OperandIds(added).size(), row.operands.size());
    for (std::size_t k = 0; k < row.operands.size(); ++k)
      EXPECT_EQ(list.Operand(added, k), row.operands[k]);
  }
  Statement& mov = list.Items()[4];
  list.OperandIds(mov)[1] = list.Intern("w[0123+bx]");
  EXPECT_EQ(list.Operand(mov, 0), "ax");
  EXPECT_EQ(list.Operand(mov, 1), "w[0123+bx]");
  EXPECT_EQ(list.MnemonicOf(mov), "mov");
  EXPECT_EQ(list.MnemonicOf(list.Items()[5]), "orgx");
  EXPECT_EQ(list.Operand(list.Items()[5], 0), "@a");
  EXPECT_EQ(list.MnemonicOf(Statement{}), "");  // a statement never given texts
  EXPECT_TRUE(list.OperandIds(Statement{}).empty());
}

// The sizing text of an operand is made once for each form, and an operand without a reference
// is its own sizing text. A reference alone is its placeholder alone, two digits or four.
TEST(StatementList, KeepsTheSizingTextOfEachOperand) {
  StatementList list;
  int rendered = 0;
  const auto render = [&rendered](std::string_view text, bool shortForm) {
    ++rendered;
    return std::string(text) + (shortForm ? "/short" : "/long");
  };
  const TextId plain = list.Intern("ax");
  const TextId reference = list.Intern("b[bx+@x]");
  EXPECT_EQ(list.SizedOperand(plain, true, render), plain);
  const TextId sizedShort = list.SizedOperand(reference, true, render);
  const TextId sizedLong = list.SizedOperand(reference, false, render);
  EXPECT_EQ(list.Text(sizedShort), "b[bx+@x]/short");
  EXPECT_EQ(list.Text(sizedLong), "b[bx+@x]/long");
  EXPECT_EQ(list.SizedOperand(reference, true, render), sizedShort);
  EXPECT_EQ(list.SizedOperand(reference, false, render), sizedLong);
  EXPECT_EQ(rendered, 2);
  for (const char* alone : {"@x", "@.x", "@x-2"}) {
    const TextId bare = list.Intern(alone);
    EXPECT_EQ(list.Text(list.SizedOperand(bare, true, render)), "00") << alone;
    EXPECT_EQ(list.Text(list.SizedOperand(bare, false, render)), "0000") << alone;
  }
  EXPECT_EQ(rendered, 2);
}

}  // namespace
}  // namespace brisel
