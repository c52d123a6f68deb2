// What a long program gives must be what the same statements give in a short one. The blocks below
// use relative jumps and local labels only, so a block's bytes do not depend on where it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/CompileFixture.h"

namespace brisel {
namespace {

// One block, under its own global label: jumps back and forth, an immediate to widen, data.
std::string Block(int n) {
  return "b" + std::to_string(n) + ":\r\n" +
         ".top:   mov     ax,$1234\r\n"
         "        add     ax,bx\r\n"
         "        jne     @.top\r\n"
         "        loop    @.out\r\n"
         "        mov     cx,5\r\n"
         ".out:   enter   $0008,0\r\n"
         "        jmp     @.far\r\n"
         "        jb      @.top\r\n"
         ".far:   db      \"hi\",7\r\n"
         "        cmp     al,\";\"   ; a comment\r\n"
         "        jz      @.top\r\n"
         "        ja      @.out\r\n"
         "\r\n";
}

class LongProgram : public testing_support::CompileTest {
 protected:
  static std::string Program(int blocks, int badBlock = -1, const char* badLine = "") {
    std::string text;
    for (int n = 0; n < blocks; ++n) {
      text += Block(n);
      if (n == badBlock) text += std::string(badLine) + "\r\n";
    }
    return text;
  }
  static constexpr int kLinesPerBlock = 14;
  // Some 11,000 lines (260 K characters) and 12,000 statements, in 23 KB of output.
  static constexpr int kBlocks = 800;
};

TEST_F(LongProgram, GivesEachBlockTheBytesItGivesAlone) {
  const testing_support::CompileResult one = Compile(Program(1));
  ASSERT_EQ(one.code, 0);
  const testing_support::CompileResult many = Compile(Program(kBlocks));
  ASSERT_EQ(many.code, 0);
  std::string expected = one.output;  // bytes in hex pairs, one blank between them
  for (int n = 1; n < kBlocks; ++n) expected += " " + one.output;
  EXPECT_TRUE(many.output == expected);  // (too long to print)
}

TEST_F(LongProgram, ReportsAFailureAtItsOwnLine) {
  const struct {
    const char* line;
    std::int32_t code;
  } cases[] = {{"frob ax", 1}, {"jmp @nowhere", 3}, {"mov ax,bx,cx", 2}, {"b3:", 10}};
  for (const auto& c : cases) {
    const testing_support::CompileResult r = Compile(Program(kBlocks, 650, c.line));
    EXPECT_EQ(r.code, c.code) << c.line;
    EXPECT_EQ(r.line, 651 * kLinesPerBlock + 1) << c.line;
    EXPECT_FALSE(r.outputExists) << c.line;
  }
}

// More different statements than pass 1 and pass 3 keep in their tables, each of them twice:
// every statement still gets its own texts and values. Each "lN: mov ax,@lN" stands at 3 * N,
// and so does the label it names; "mov bx,@lN" and "mov cx,N" follow.
TEST_F(LongProgram, ManyDifferentRepeatedStatementsGiveTheirOwnBytes) {
  constexpr int kStatements = 1500;
  std::string text;
  std::string expected;
  const auto hex = [](int value) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X %02X", value & 0xFF, (value >> 8) & 0xFF);
    return std::string(digits);
  };
  const auto add = [&](const std::string& line, const std::string& bytes) {
    text += line + "\r\n";
    expected += (expected.empty() ? "" : " ") + bytes;
  };
  for (int n = 0; n < kStatements; ++n)
    add("l" + std::to_string(n) + ": mov ax,@l" + std::to_string(n), "B8 " + hex(3 * n));
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = kStatements - 1; n >= 0; --n)
      add("        mov bx,@l" + std::to_string(n), "BB " + hex(3 * n));
    for (int n = 0; n < kStatements; ++n)
      add("        mov cx," + std::to_string(n), "B9 " + hex(n));
  }
  const testing_support::CompileResult r = Compile(text);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.output == expected);  // (too long to print)
}

}  // namespace
}  // namespace brisel
