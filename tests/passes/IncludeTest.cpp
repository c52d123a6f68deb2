// Include files as real files in a temporary folder that is the current directory.
#include <gtest/gtest.h>

#include "library/driver/CompileState.h"
#include "library/driver/Listing.h"
#include "support/CompileFixture.h"

namespace brisel {
namespace {

using testing_support::N;

class Includes : public testing_support::CompileTest {};

TEST_F(Includes, StatementsCarryTheirFileAndLine) {
  folder.Write("lib.inc", "x: nop\r\ny: nop\r\n");
  const auto r = Compile(Lines({"nop", "include lib.inc", "jmp @y"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output, "90 90 90 EB FD");
  const auto& list = State().Statements;
  ASSERT_EQ(list.Counted(), 5);  // the empty last line is counted too
  EXPECT_EQ(list.FileOf(list[1]), "lib.inc");
  EXPECT_EQ(list[1].Line, 1);
  EXPECT_EQ(list[2].Line, 2);
  EXPECT_EQ(list.FileOf(list[3]), "");
  EXPECT_EQ(list[3].Line, 3);  // the main text's numbering goes on
}

TEST_F(Includes, FilesAreWindows1251WithAnyLineEnd) {
  // CR LF, LF and CR alone end lines; a UTF-8 byte-order mark is skipped; every byte, 98h too,
  // comes back as itself in a db string.
  folder.Write("a.inc",
               "\xEF\xBB\xBF"
               "db 1\r\ndb 2\ndb 3\rdb \"\xCF\x98\xFF\"");
  const auto r = Compile(Lines({"include \"a.inc\""}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output, "01 02 03 CF 98 FF");
}

TEST_F(Includes, BlankLinesCountAndALastLineEndStartsNoLine) {
  // An empty line, a comment, a lone CR's empty line, and a CR that ends the file.
  folder.Write("lib.inc", "nop\r\n\r\n   ; a comment\r\n\rx: inc ax\r");
  const auto r = Compile(Lines({"include lib.inc", "nop"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output, "90 40 90");
  const auto& list = State().Statements;
  EXPECT_EQ(list.Counted(), 5 + 2);  // the file's five lines, the main text's nop and last line
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0].Line, 1);
  EXPECT_EQ(list[1].Line, 5);
  EXPECT_EQ(list.FileOf(list[1]), "lib.inc");
  EXPECT_EQ(list[2].Line, 2);
}

TEST_F(Includes, AFileNamedWithTheByte98IsNamedAsTheSourceWritesIt) {
  // The byte 98h of a source file is the character U+0098, as any other byte is its character:
  // the file that fails is named with it, not with what a text handed over would escape it to.
  folder.Write("a\xC2\x98.inc", "nop\r\nbadop\r\n");
  const auto r = CompileFileBytes("nop\r\ninclude a\x98.inc\r\nnop\r\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(r.file, u"a\u0098.inc");
}

TEST_F(Includes, TheListingShowsTheFileAsItWasCompiled) {
  folder.Write("lib.inc", "db 7\r\n");
  ASSERT_EQ(Compile(Lines({"nop", "include lib.inc"})).code, 0);
  folder.Write("lib.inc", "db 9\r\n");  // changed after the compile, before the listing
  const std::string listing = BuildListing();
  EXPECT_NE(listing.find("<1> db 7"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("db 9"), std::string::npos) << listing;
}

TEST_F(Includes, NamesResolveAgainstTheCurrentDirectory) {
  std::filesystem::create_directory(folder.File("sub"));
  folder.Write("sub/lib.inc", "db 7");
  folder.Write("my lib.inc", "db 8");
  const auto r = Compile(Lines({"include sub\\lib.inc", "include \"my lib.inc\"",
                                ("include " + folder.File("sub/lib.inc")).c_str()}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output, "07 08 07");
}

struct FailureCase {
  const char* name;
  std::string main;
  int code;
  int line;
  const char* file;
};

TEST_F(Includes, FailuresNameTheirLine) {
  folder.Write("nested.inc", "nop\r\ninclude other.inc\r\n");
  folder.Write("dup.inc", "nop\r\nx: nop\r\n");
  folder.Write("quote.inc", "db \"abc\r\n");
  folder.Write("self.inc", "include self.inc\r\n");
  std::filesystem::create_directory(folder.File("folder.inc"));
  const FailureCase cases[] = {
      {"nested include", Lines({"nop", "include nested.inc"}), 8, 2, "nested.inc"},
      {"include of itself", Lines({"include self.inc"}), 8, 1, "self.inc"},
      {"missing file", Lines({"nop", "nop", "include missing.inc"}), 9, 3, ""},
      {"a folder", Lines({"include folder.inc"}), 9, 1, ""},
      {"a device", Lines({"include /dev/null"}), 9, 1, ""},
      {"duplicate across files", Lines({"x: nop", "include dup.inc"}), 10, 2, "dup.inc"},
      {"unclosed quote inside", Lines({"include quote.inc"}), 6, 1, "quote.inc"},
      {"two operands", Lines({"include a,b"}), 2, 1, ""},
      // An include file that exists but cannot be read is a file error, not a success, at the
      // include line: none of the file's own lines was read.
      {"unreadable file", Lines({"nop", "include /proc/self/mem"}), 11, 2, ""},
  };
  for (const auto& c : cases) {
    const auto r = Compile(c.main);
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.line, c.line) << c.name;
    EXPECT_EQ(N(r.file), c.file) << c.name;
    EXPECT_FALSE(r.outputExists) << c.name;
  }
}

TEST_F(Includes, AnEmptyIncludeAddsNothing) {
  folder.Write("empty.inc", "");
  const auto r = Compile(Lines({"include empty.inc", "nop"}));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.output, "90");
}

}  // namespace
}  // namespace brisel
