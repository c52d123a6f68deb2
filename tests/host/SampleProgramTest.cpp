// The sample program the editor starts with, and the line ends of the text the library gets.
#include <gtest/gtest.h>

#include <QStringList>

#include "SampleLines.h"
#include "host/SampleProgram.h"

namespace {

using sample::LibraryText;
using sample::SampleProgram;

using host_test::kSampleLines;
using host_test::SampleWithCrLf;

TEST(SampleProgram, IsTheSeventeenLinesEachEndedByALineFeed) {
  const QString text = SampleProgram();
  ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
  EXPECT_EQ(text.chopped(1).split(QLatin1Char('\n')), kSampleLines);
  EXPECT_FALSE(text.contains(QLatin1Char('\r')));
}

TEST(SampleProgram, ReachesTheLibraryAsTwoHundredFortyNineCharacters) {
  const QString handed = LibraryText(SampleProgram());
  EXPECT_EQ(handed.size(), 249);
  EXPECT_EQ(handed, SampleWithCrLf());
}

TEST(LibraryText, WritesEveryLineBreakAsCrLfAndNothingElse) {
  const struct {
    QString editor, handed;
  } cases[] = {
      {"", ""},
      {"nop", "nop"},
      {"nop\n", "nop\r\n"},
      {"nop\nint $20", "nop\r\nint $20"},
      {"\n\n", "\r\n\r\n"},
      {"nop\r\nint $20", "nop\r\nint $20"},  // pasted with CR LF: not doubled
      {"nop\rint $20", "nop\r\nint $20"},
      {QStringLiteral("nop\u2028int $20"), "nop\r\nint $20"},  // Shift+Enter in the editor
      {QStringLiteral("db \"Привет\" ; в кавычках"), QStringLiteral("db \"Привет\" ; в кавычках")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LibraryText(c.editor), c.handed) << c.editor.toStdString();
  }
}

}  // namespace
