// The 16-bit limits and hostile sources: each ends in a result code, never a crash, and a failed
// compile leaves no output file.
#include <gtest/gtest.h>

#include <random>

#include "library/driver/CompileState.h"
#include "support/CompileFixture.h"

namespace brisel {
namespace {

// Each test compiles whole sources through the fixture and checks only the result: the code, the
// byte count, and whether an output file exists. The limits are tried from both sides, just past
// them and exactly at them.
class Limits : public testing_support::CompileTest {};

TEST_F(Limits, SixteenBitLimitsEndInCode12) {
  // The fourth source isolates the byte count: read as signed, $8000 is -32768, so rb $7FFF brings
  // the counter to -1 and the two nops to 1, far below 7FFF, yet 32769 bytes are spanned.
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"40,000 lines", testing_support::Repeat("nop\r\n", 40000)},
      {"32,768 statements on one line", "db \"" + std::string(32768, 'x') + "\""},
      {"location counter past 7FFF", "org $7FFF\r\nnop\r\nnop\r\n"},
      {"more than 32767 bytes", "org $8000\r\nrb $7FFF\r\nnop\r\nnop\r\n"},
      {"rb past the end", "org $7000\r\nrb $2000\r\n"},
  };
  for (const auto& c : cases) {
    // With a file already in place, its absence afterwards shows that the failed compile left no
    // stale output.
    folder.Write("out.com", "old");
    const auto r = Compile(c.source);
    EXPECT_EQ(r.code, 12) << c.name;
    EXPECT_FALSE(r.outputExists) << c.name;
  }
}

TEST_F(Limits, TheLargestProgramsStillFit) {
  // One character fewer than the rejected string above.
  auto r = Compile("db \"" + std::string(32767, 'x') + "\"");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, 32767);
  r = Compile(testing_support::Repeat("nop\r\n",
                                      32766));  // 32767 lines with the empty one after the last end
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, 32766);
}

TEST_F(Limits, HostileSourcesGiveACode) {
  // The fixed seed gives the same garbage on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  // The explicit length 17 keeps the embedded NULs, where a plain literal would end at the first.
  const std::string sources[] = {
      garbage,
      std::string(1 << 20, 'a'),
      "db " + testing_support::Repeat("1,", 1 << 19),
      std::string("nop\0nop\r\nmov al,\0", 17),
      "db \"unbalanced\r\nmov al,b[bx\r\nmov al,b[[[]]]\r\n\"\"\"\r\n",
      testing_support::Repeat("jmp @a\r\na: jmp @a\r\n", 200),
      "mov " + std::string(100000, ',') + "\r\n",
      "\xFF\xFE\r\n\xC3\x28\r\n",
      std::string(1000, ':') + "\r\n" + std::string(1000, '"'),
      "a: " + testing_support::Repeat(".b: ", 10000),
  };
  for (const auto& source : sources) {
    const auto r = Compile(source);
    // Success is accepted too; only codes outside 0 to 12 fail.
    EXPECT_GE(r.code, 0);
    EXPECT_LE(r.code, 12);
    if (r.code != 0) {
      EXPECT_FALSE(r.outputExists);
    }
  }
}

}  // namespace
}  // namespace brisel
