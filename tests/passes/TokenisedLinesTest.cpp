#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "library/passes/Ps1.h"
#include "library/passes/TokenisedLines.h"
#include "support/TestText.h"

namespace brisel {
namespace {

struct Tokens {
  std::u16string label, mnemonic;
  std::vector<std::u16string> operands;
  bool unencodable;
  bool operator==(const Tokens&) const = default;
};

void PrintTo(const Tokens& t, std::ostream* os) {
  *os << "{" << testing_support::N(t.label) << "|" << testing_support::N(t.mnemonic) << "|";
  for (const std::u16string& op : t.operands) *os << testing_support::N(op) << ",";
  *os << "}";
}

// The lines of the text cut one by one, as pass 1 would cut them without threads.
std::vector<Tokens> OneByOne(std::u16string_view text) {
  std::vector<Tokens> out;
  for (std::u16string_view line : SourceLines(text)) {
    const LineTokens t = TokeniseLine(line);
    out.push_back({t.Label, t.Mnemonic, t.Operands, t.UnencodableCharacter});
  }
  return out;
}

std::vector<Tokens> Shared(std::u16string_view text, unsigned threads) {
  std::vector<Tokens> out;
  TokenisedLines(text, threads).ForEach([&](const LineView& v) {
    out.push_back({std::u16string(v.Label), std::u16string(v.Mnemonic),
                   std::vector<std::u16string>(v.Operands.begin(), v.Operands.end()),
                   v.UnencodableCharacter});
    return true;
  });
  return out;
}

// However the text is shared out, the lines and their tokens are the ones cut one by one: texts
// with empty lines, lone CRs and LFs, CR LF pairs where the parts meet, with and without a final
// line end, shorter than the number of threads.
TEST(TokenisedLines, GiveTheLinesOfTheTextHoweverItIsSharedOut) {
  std::vector<std::u16string> texts = {u"",
                                       u"\r\n",
                                       u"\r\n\r\n\r\n",
                                       u"a",
                                       u"a\r\n",
                                       u"x: mov ax,5\r\n\r\nnop",
                                       u"\r\r\n",
                                       u"a\rb\nc\r\n",
                                       u"\n\r\n\r",
                                       u"db \"a\r\nb\"",
                                       u"\r\n\r\nx:\r\n"};
  std::mt19937 rng(7);
  const char16_t* pieces[] = {u"\r\n", u"\r", u"\n", u" ",  u"l1:", u".x:", u"mov",   u"ax,",
                              u"5",    u"\"", u";c", u"db", u"$ff", u"@p",  u"\u00FC"};
  for (int n = 0; n < 200; ++n) {
    std::u16string text;
    const int length = static_cast<int>(rng() % 60);
    for (int i = 0; i < length; ++i) text += pieces[rng() % std::size(pieces)];
    texts.push_back(text);
  }
  for (const std::u16string& text : texts) {
    const std::vector<Tokens> expected = OneByOne(text);
    for (unsigned threads = 1; threads <= 9; ++threads)
      ASSERT_EQ(Shared(text, threads), expected)
          << threads << " threads: " << testing_support::N(text);
  }
}

TEST(TokenisedLines, StopsWhereTheVisitorSays) {
  int seen = 0;
  TokenisedLines(u"a\r\nb\r\nc\r\nd", 3).ForEach([&](const LineView&) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace brisel
