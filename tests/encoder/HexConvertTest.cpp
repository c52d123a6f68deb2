/*
 * Checks the conversions between 16-bit values and hexadecimal text, and RenderOperand, which puts
 * such text in place of a symbol reference. Values are signed while the digits show their two's
 * complement, so most cases sit at the sign and size limits.
 */
#include <gtest/gtest.h>

#include "library/encoder/HexConvert.h"
#include "reference/TextForms.h"

namespace brisel {
namespace {

TEST(HexConvert, WritesDigits) {
  EXPECT_EQ(ByteToHex(0), "00");
  EXPECT_EQ(ByteToHex(10), "0A");
  EXPECT_EQ(ByteToHex(255), "FF");
  // A negative value shows its low byte: -18 is 256 - 18 = 238, or EE.
  const std::pair<int, const char*> hex2[] = {{0, "00"},  {5, "05"},   {127, "7F"},
                                              {-1, "FF"}, {-18, "EE"}, {-128, "80"}};
  for (auto [v, s] : hex2) EXPECT_EQ(ValueToHex2(static_cast<std::int16_t>(v)), s) << v;
  const std::pair<int, const char*> hex4[] = {
      {0, "0000"}, {5, "0005"}, {284, "011C"}, {-2, "FFFE"}, {-32768, "8000"}};
  for (auto [v, s] : hex4) EXPECT_EQ(ValueToHex4(static_cast<std::int16_t>(v)), s) << v;
}

// Four digits from 8000 up come back negative: 8000 is 32768 - 65536 = -32768. Small letters are
// read too.
TEST(HexConvert, ReadsDigits) {
  const std::pair<const char*, int> cases[] = {{"0100", 256},    {"10", 16},       {"FF", 255},
                                               {"7FFF", 32767},  {"8000", -32768}, {"FFFF", -1},
                                               {"7C00", 0x7C00}, {"0a", 10}};
  for (auto [s, v] : cases) EXPECT_EQ(HexToValue(s), v) << s;
}

TEST(HexConvert, FourDigitsRoundTripEveryValue) {
  // The counter is an int because a 16-bit one could never pass 32767 and the loop would not end.
  for (int v = -32768; v <= 32767; ++v) {
    ASSERT_EQ(HexToValue(ValueToHex4(static_cast<std::int16_t>(v))), v);
  }
}

TEST(RenderOperand, ReplacesSymbolReferences) {
  const struct {
    const char* operand;
    int value;
    // Permits two digits but does not force them: the value must also lie in -128 to 127, so 127
    // gives 7F and 128 gives 0080. A reference alone in brackets is a direct address and takes
    // four digits even when this is true.
    bool shortForm;
    const char* result;
  } cases[] = {
      {"@next", 5, true, "05"},
      {"@next", -18, true, "EE"},
      {"@next", -18, false, "FFEE"},
      {"@next", 200, true, "00C8"},
      {"@.loop", 0, true, "00"},
      {"w[@var]", 5, true, "w[0005]"},
      {"b[bx+@tab]", 48, true, "b[bx+30]"},
      {"b[bx+@tab]", 300, true, "b[bx+012C]"},
      {"b[bx+si]", 7, true, "b[bx+si]"},
      {"@x", 127, true, "7F"},
      {"@x", 128, true, "0080"},
      {"@x", -128, true, "80"},
      {"@x", -129, true, "FF7F"},
      // A sum of terms with a reference is one displacement, the value given: an address without
      // a base register.
      {"b[@a+@b]", 1, true, "b[0001]"},
      {"w[02+@arr]", 0x106, true, "w[0106]"},
      {"b[bx+si+@t+01]", 4, true, "b[bx+si+04]"},
      {"b[bx+@t+7F]", 0x83, true, "b[bx+0083]"},
      {"b[bp+@t+01]", 4, false, "b[bp+0004]"},
      {"b[bx+@t+xx]", 4, true, "b[bx+04+xx]"},  // not a sum: a term that is no number
      {"", 1, true, ""},
      {"b[+@x]", 1, true, "b[+01]"},  // an empty piece between two marks
      {"@a[@b", 2, true, "02[0002"},
      {"w[@x]+", -1, false, "w[FFFF]+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderOperand(c.operand, static_cast<std::int16_t>(c.value), c.shortForm), c.result)
        << c.operand << " " << c.value;
  }
}

}  // namespace
}  // namespace brisel
