#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "library/common/SourceHelpers.h"
#include "library/driver/CompileState.h"
#include "library/encoder/InstructionTable.h"
#include "reference/EncoderWithFlags.h"
#include "reference/TextForms.h"
#include "support/TempFolder.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::N;
using testing_support::TempFolder;
using testing_support::U;

// A relative name is left to the system, which finds it from the current directory whatever that
// directory is called.
TEST(ResolveIncludePath, LeavesRelativeNamesToTheSystem) {
  const struct {
    const char* operand;
    std::string path;
  } cases[] = {
      {"lib.inc", "lib.inc"},
      {"\"my lib.inc\"", "my lib.inc"},
      {"/asm/lib.inc", "/asm/lib.inc"},
      {"\"/asm/lib.inc\"", "/asm/lib.inc"},
      {"sub\\lib.inc", "sub/lib.inc"},
      {"\\asm\\lib.inc", "/asm/lib.inc"},
      {"\"", ""},
      {"", ""},
      {"\"x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(N(ResolveIncludePath(U(c.operand))), c.path) << c.operand;
}

// The current directory first, then each folder in order; the first file that is there wins.
TEST(FindIncludeFile, LooksInTheCurrentDirectoryThenInEachFolder) {
  TempFolder folder;
  for (const char* dir : {"one", "two", "two/sub"}) std::filesystem::create_directory(dir);
  for (const char* file : {"here.inc", "one/first.inc", "two/first.inc", "two/second.inc",
                           "one/here.inc", "two/sub/deep.inc"}) {
    std::ofstream(file) << "nop";
  }
  const std::vector<std::u16string> folders = {u"one", u"two/"};
  const struct {
    const char* operand;
    const char* path;
  } cases[] = {
      {"here.inc", "here.inc"},          // the current directory before any folder
      {"first.inc", "one/first.inc"},    // the first folder that holds it
      {"second.inc", "two/second.inc"},  // a folder written with its slash
      {"sub\\deep.inc", "two/sub/deep.inc"},
      {"missing.inc", "missing.inc"},  // found nowhere: the name from the current directory
      {"/first.inc", "/first.inc"},    // an absolute name is not looked for in folders
  };
  for (const auto& c : cases)
    EXPECT_EQ(N(FindIncludeFile(U(c.operand), folders)), c.path) << c.operand;
  EXPECT_EQ(N(FindIncludeFile(u"first.inc", {})), "first.inc");  // the library's rule
}

TEST(FileExists, TrueForRegularFilesOnly) {
  TempFolder folder;
  folder.Write("empty.inc", "");
  folder.Write("big.bin", std::string(40000, 'x'));
  std::filesystem::create_directory(folder.Path() + "/dir");
  EXPECT_TRUE(FileExists(U(folder.Path() + "/empty.inc")));
  EXPECT_TRUE(FileExists(U(folder.Path() + "/big.bin")));
  EXPECT_FALSE(FileExists(U(folder.Path() + "/dir")));
  EXPECT_FALSE(FileExists(U(folder.Path() + "/missing")));
  EXPECT_FALSE(FileExists(u""));
  EXPECT_FALSE(FileExists(u"/dev/null"));
  EXPECT_FALSE(FileExists(std::u16string(u"a\0b", 3)));
}

TEST(SourceHelpers, SymbolReferencesAndLengths) {
  EXPECT_FALSE(IsSymbolReference(""));
  EXPECT_FALSE(IsSymbolReference("[@x"));
  EXPECT_TRUE(IsSymbolReference("@x"));
  BuildInstructionTable();
  EXPECT_EQ(InstructionLength("mov ax,0005"), 3);
  EXPECT_EQ(InstructionLength("frob ax"), 0);
  EXPECT_FALSE(State().InstructionKnown);
}

TEST(SplitAddressParts, CutsAtBracketsAndPlus) {
  const struct {
    const char* text;
    std::vector<const char*> parts;
  } cases[] = {
      {"b[bx+si+@val]", {"b", "[", "bx", "+", "si", "+", "@val", "]", ""}},
      {"@start", {"@start"}},
      {"", {""}},
      {"[+]", {"", "[", "", "+", "", "]", ""}},
  };
  for (const auto& c : cases) {
    const auto parts = SplitAddressParts(c.text);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.text;
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i], c.parts[i]) << c.text;
  }
}

}  // namespace
}  // namespace brisel
