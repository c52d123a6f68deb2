#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "library/common/SourceHelpers.h"
#include "library/driver/CompileState.h"
#include "library/encoder/InstructionTable.h"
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
  EXPECT_FALSE(IsSymbolReference(u""));
  EXPECT_FALSE(IsSymbolReference(u"[@x"));
  EXPECT_TRUE(IsSymbolReference(u"@x"));
  BuildInstructionTable();
  EXPECT_EQ(InstructionLength(u"mov ax,0005"), 3);
  EXPECT_EQ(InstructionLength(u"frob ax"), 0);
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
    const auto parts = SplitAddressParts(U(c.text));
    ASSERT_EQ(parts.size(), c.parts.size()) << c.text;
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(N(parts[i]), c.parts[i]) << c.text;
  }
}

}  // namespace
}  // namespace brisel
