#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "library/passes/BuildStatements.h"
#include "library/passes/LineCutter.h"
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

// The lines of the text found first and then cut one by one by TokeniseLine.
std::vector<Tokens> OneByOne(std::u16string_view text) {
  std::vector<Tokens> out;
  for (std::u16string_view line : SourceLines(text)) {
    const LineTokens t = TokeniseLine(line);
    out.push_back({t.Label, t.Mnemonic, t.Operands, t.UnencodableCharacter});
  }
  return out;
}

// Every line's tokens, and each handed to `look` as the cutter gives it.
std::vector<Tokens> Cut(std::u16string_view text,
                        const std::function<void(const LineView&)>& look = {}) {
  std::vector<Tokens> out;
  TextStore store;
  LineCutter cutter(text, store);
  for (LineView v; cutter.Next(v);) {
    if (look) look(v);
    out.push_back({std::u16string(v.Label), std::u16string(v.Mnemonic),
                   std::vector<std::u16string>(v.Operands.begin(), v.Operands.end()),
                   v.UnencodableCharacter});
  }
  return out;
}

// Lines at the edges of the simple form, which is read straight from the text, and lines that
// leave it for TokeniseLine, one reason at a time.
constexpr const char16_t* kEdgeLines[] = {
    // Simple: blanks around every token, labels, empty tokens, comments.
    u"        mov     ax,cs",
    u"start:  mov     ax,cs            ; the comment: \"quoted\", with commas",
    u"x:",
    u"x:   ",
    u":",
    u": nop",
    u"  :nop ax",
    u"x :  nop",
    u"x:;c",
    u"nop;c",
    u"nop ;c",
    u"  ;c",
    u";",
    u"nop ; x: y",
    u"   ",
    u"mov ax , bx",
    u"mov ax,  bx  ",
    u"mov ,ax",
    u"mov ax,",
    u"mov ,",
    u"ret ,,",
    u"mov  ax ,bx ;",
    u",a b",
    u"a,b c,d",
    u"a:b",
    u".x: dec cx",
    // Simple, with the operands that NormaliseOperand changes or leaves: "$" numbers, decimals.
    u"mov ax,$FFFF",
    u"mov $,$$x",
    u"jmp $0105",
    u"mov w[@count],ax",
    u"mov al,b[si+02]",
    u"mov cx,5",
    u"mov cx,0 ; zero",
    u"db 5abc,99999999999,2147483647,2147483648,007,65536",
    u"x: dw 4095,$5,5$",
    // Simple: tabs, lone LFs and letters outside ASCII are plain characters.
    u"mov\tax,bx",
    u"mov ax,b\tx",
    u"mov a\nb",
    u"x\n: y",
    u"\u00FC: mov \u00FC,\u0416",
    u"\u0410\u0411: \u0412 \u0413 ; \u0414",
    // Quotes: blanks, commas, colons and semicolons inside them stay.
    u"db \"ok\",13,10,\"$\"",
    u"cmp al,\"a\"",
    u"mov al,\";\" ; c",
    u"db\"a b\"",
    u"x: db \"a:b\"",
    u"\"",
    u"mov al,\"\u00FC\"",
    u"mov al,\"\u0416\"",
    // Blanks inside an operand join its pieces.
    u"mov a x,b",
    u"mov ax,b x ; c",
    u"nop a b",
    u"mov ax,5 x",
    // A colon after the mnemonic makes a label of everything before it.
    u"mov ax,es:[bx]",
    u"mov ax: bx",
    u"a b: nop",
    u"nop :",
    // A second colon sends what follows to the mnemonic.
    u"x: y: nop",
    u"x: inclu:de",
    u"x: mov a:b",
    u"x::",
    // A CR that no LF follows is a character of the line.
    u"mov\rax",
    u"mov ax,b\r",
    u"x:\r",
    u"; c\r",
};

// The lines and their tokens are the ones that TokeniseLine gives: texts with empty lines, lone
// CRs and LFs, with and without a final line end, and the edge lines.
TEST(LineCutter, GivesTheLinesAndTokensOfTokeniseLine) {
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
  texts.insert(texts.end(), std::begin(kEdgeLines), std::end(kEdgeLines));
  std::u16string all;  // every edge line in one text
  for (const char16_t* line : kEdgeLines) all.append(line).append(u"\r\n");
  texts.push_back(all);
  std::mt19937 rng(7);
  const char16_t* pieces[] = {u"\r\n", u"\r", u"\n", u" ",  u"l1:", u".x:", u"mov",   u"ax,",
                              u"5",    u"\"", u";c", u"db", u"$ff", u"@p",  u"\u00FC"};
  for (int n = 0; n < 200; ++n) {
    std::u16string text;
    const int length = static_cast<int>(rng() % 60);
    for (int i = 0; i < length; ++i) text += pieces[rng() % std::size(pieces)];
    texts.push_back(text);
  }
  for (const std::u16string& text : texts)
    ASSERT_EQ(Cut(text), OneByOne(text)) << testing_support::N(text);
}

// Whether `token` is a piece of `text` itself.
bool Views(std::u16string_view text, std::u16string_view token) {
  const std::less_equal<const char16_t*> le;
  return le(text.data(), token.data()) &&
         le(token.data() + token.size(), text.data() + text.size());
}

// The tokens of a simple line are pieces of the text, not copies; a decimal number, which is
// rewritten, is a text of its own.
TEST(LineCutter, SimpleLinesViewTheText) {
  const std::u16string text =
      u"start:  mov     ax,$FFFF ; c\r\n"
      u"        jmp @start\r\n"
      u".x: movx b[si+02] , w[@y],\r\n"
      u"mov cx,10";
  const std::vector<Tokens> seen = Cut(text, [&](const LineView& v) {
    for (const std::u16string_view token : {v.Label, v.Mnemonic}) {
      if (!token.empty()) {
        EXPECT_TRUE(Views(text, token)) << testing_support::N(token);
      }
    }
    for (const std::u16string_view op : v.Operands) {
      if (!op.empty() && op != u"0A") {
        EXPECT_TRUE(Views(text, op)) << testing_support::N(op);
      }
    }
  });
  const std::vector<Tokens> expected = {{u"start", u"mov", {u"ax", u"FFFF"}, false},
                                        {u"", u"jmp", {u"@start"}, false},
                                        {u".x", u"movx", {u"b[si+02]", u"w[@y]", u""}, false},
                                        {u"", u"mov", {u"cx", u"0A"}, false}};
  EXPECT_EQ(seen, expected);
}

// Random lines from a small alphabet: every line gives the tokens that TokeniseLine gives, and the
// label and mnemonic of every line of the simple form view the text.
TEST(LineCutter, RandomLinesGiveTheTokensOfTokeniseLine) {
  // The simple form: blanks, perhaps a label and its colon, a mnemonic, operands with blanks
  // around them and commas between, perhaps a comment; no quote or CR outside the comment.
  const std::regex simpleForm(
      "^ *(?:[^ :;\"\r]* *:)? *[^ :;\"\r]* *[^ ,:;\"\r]* *(?:, *[^ ,:;\"\r]* *)*(?:;.*)?$");
  std::mt19937 rng(20240611);
  const std::u16string alphabet = u"abcmovx019$@.[]+,:;\"   \u0416";
  std::u16string text;
  std::vector<bool> simple;
  for (int n = 0; n < 40000; ++n) {
    std::u16string line;
    const std::size_t length = rng() % 24;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[rng() % alphabet.size()];
    simple.push_back(std::regex_match(testing_support::N(line), simpleForm));
    if (n > 0) text += u"\r\n";
    text += line;
  }
  // A good share of the lines has the simple form, so that the comparison covers it.
  EXPECT_GT(std::count(simple.begin(), simple.end(), true), 10000);
  std::size_t k = 0;
  const std::vector<Tokens> cut = Cut(text, [&](const LineView& v) {
    if (simple[k++]) {
      EXPECT_TRUE(v.Label.empty() || Views(text, v.Label)) << k;
      EXPECT_TRUE(v.Mnemonic.empty() || Views(text, v.Mnemonic)) << k;
    }
  });
  ASSERT_EQ(cut, OneByOne(text));
  EXPECT_EQ(k, simple.size());
}

// The first LF is found wherever it stands, in texts shorter and longer than the steps taken, with
// and without characters that share its low or high byte.
TEST(FindLineFeed, FindsTheFirstLineFeed) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char16_t filler : {u'a', u'\u0A0A', u'\u010A', u'\r'}) {
      std::u16string text(length, filler);
      const char16_t* begin = text.data();
      EXPECT_EQ(FindLineFeed(begin, begin + length), begin + length) << length;
      for (std::size_t at = 0; at < length; ++at) {
        std::u16string with = text;
        with[at] = u'\n';
        for (std::size_t later = at + 1; later < length; later += 5) with[later] = u'\n';
        EXPECT_EQ(FindLineFeed(with.data(), with.data() + length) - with.data(),
                  static_cast<std::ptrdiff_t>(at))
            << length << " " << at;
      }
    }
  }
}

// After the last line the cutter has no more, however often it is asked.
TEST(LineCutter, EndsAfterTheLastLine) {
  TextStore store;
  LineCutter cutter(u"a\r\nb", store);
  LineView v;
  ASSERT_TRUE(cutter.Next(v));
  EXPECT_EQ(v.Mnemonic, u"a");
  ASSERT_TRUE(cutter.Next(v));
  EXPECT_EQ(v.Mnemonic, u"b");
  EXPECT_FALSE(cutter.Next(v));
  EXPECT_FALSE(cutter.Next(v));
}

}  // namespace
}  // namespace brisel
