// The catalogue of bad input: each entry gives the code and line it must end in, and no output file
// may be left behind.
#include <gtest/gtest.h>

#include "library/driver/CompileState.h"
#include "support/CompileFixture.h"

namespace brisel {
namespace {

using testing_support::N;

class BadInput : public testing_support::CompileTest {};

struct Entry {
  const char* name;
  std::string source;
  std::string output;  // "" for out.com in the temporary folder
  int code;
  int line;  // -1 where the line has no meaning
};

TEST_F(BadInput, EachEntryEndsInItsCodeAndLeavesNoFile) {
  std::filesystem::create_directory(folder.File("folder.inc"));
  folder.Write("self.inc", "include self.inc\r\n");
  std::filesystem::create_directory(folder.File("out-folder"));
  const Entry entries[] = {
      // Bytes that spell no mnemonic: the first line is an unknown instruction.
      {"binary garbage", std::string("\xFF\xFE\x01\x02\x7F\x80 \x03,\x04\r\nnop\r\n"), "", 1, 1},
      {"NUL bytes", std::string("nop\r\n\0\0\0\r\nnop\r\n", 15), "", 1, 2},
      {"a 1 MB operand", "mov " + std::string(1 << 20, 'a') + "\r\nnop\r\n", "", 2, 1},
      {"a 1 MB line of data", "db " + testing_support::Repeat("1,", 1 << 19) + "1\r\n", "", 12, 1},
      {"40,000 lines", testing_support::Repeat("nop\r\n", 40000), "", 12, 32767},
      {"32,768 statements", "db \"" + std::string(32768, 'x') + "\"\r\n", "", 12, 1},
      {"location counter past 7FFF", "org $7FFF\r\nnop\r\nnop\r\n", "", 12, 2},
      {"more than 32767 bytes", "org $8000\r\nrb $7FFF\r\nnop\r\nnop\r\n", "", 12, 3},
      {"include of a folder", "include folder.inc\r\n", "", 9, 1},
      {"include of /dev/null", "nop\r\ninclude /dev/null\r\n", "", 9, 2},
      {"include of itself", "include self.inc\r\n", "", 8, 1},
      {"include of a missing file", "include nothing.inc\r\n", "", 9, 1},
      {"output in a missing folder", "nop\r\n", "missing/out.com", 11, -1},
      {"output in a read-only folder", "nop\r\n", "/proc/brisel-out.com", 11, -1},
      {"output that names a folder", "nop\r\n", "out-folder", 11, -1},
      {"unbalanced quotes", "db \"abc\r\n", "", 6, 1},
      {"unbalanced brackets", "mov al,b[bx\r\nnop\r\n", "", 4, 1},
  };
  for (const Entry& e : entries) {
    const std::string output = e.output.empty() ? "out.com" : e.output;
    if (output == "out.com") folder.Write("out.com", "left over");
    const auto r = Compile(e.source, output);
    EXPECT_EQ(r.code, e.code) << e.name;
    if (e.line >= 0) {
      EXPECT_EQ(r.line, e.line) << e.name;
    }
    EXPECT_FALSE(std::filesystem::is_regular_file(N(State().OutputPath))) << e.name;
  }
}

// An include file is read whole before the output is written: an output path that names it, as
// written or spelt otherwise, must neither write over it nor delete it when the compile fails.
TEST_F(BadInput, AnOutputThatNamesAnIncludeFileLeavesTheFileAsItWas) {
  folder.Write("lib.inc", "nop\r\n");
  std::filesystem::create_symlink("lib.inc", folder.File("link.inc"));
  const struct {
    const char* name;
    std::string source;
    std::string output;
    int code;
  } entries[] = {
      {"a compile that would succeed", "include lib.inc\r\nnop\r\n", "lib.inc", 11},
      {"a failing compile", "include lib.inc\r\nfrob\r\n", "lib.inc", 1},
      {"the include named through a link", "include link.inc\r\n", "lib.inc", 11},
      {"the output named through a link", "include lib.inc\r\n", "link.inc", 11},
  };
  for (const auto& e : entries) {
    const auto r = Compile(e.source, e.output);
    EXPECT_EQ(r.code, e.code) << e.name;
    EXPECT_EQ(folder.Read("lib.inc"), "nop\r\n") << e.name;
  }
}

}  // namespace
}  // namespace brisel
