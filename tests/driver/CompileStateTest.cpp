#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brisel
