#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "library/passes/BuildStatements.h"
#include "library/passes/LineCutter.h"
#include "support/TestText.h"

namespace brisel {
namespace {

using testing_support::BN;

struct Tokens {
  std::string label, mnemonic;
  std::vector<std::string> operands;
  bool unencodable;
  bool operator==(const Tokens&) const = default;
};

void PrintTo(const Tokens& t, std::ostream* os) {
  *os << "{" << BN(t.label) << "|" << BN(t.mnemonic) << "|";
  for (const std::string& op : t.operands) *os << BN(op) << ",";
  *os << "}";
}

// The lines of the text found first and then cut one by one by TokeniseLine.
std::vector<Tokens> OneByOne(std::string_view text, bool escaped) {
  std::vector<Tokens> out;
  for (std::string_view line : SourceLines(text)) {
    const LineTokens t = TokeniseLine(line, escaped);
    out.push_back({t.Label, t.Mnemonic, t.Operands, t.UnencodableCharacter});
  }
  return out;
}

// Every line's tokens, and each handed to `look` as the cutter gives it. With `skipBlank` the
// lines that the cutter passes over as blank (as pass 1 asks it first) are blank statements.
std::vector<Tokens> Cut(std::string_view text, bool escaped,
                        const std::function<void(const LineView&)>& look = {},
                        bool skipBlank = false) {
  std::vector<Tokens> out;
  LineCutter cutter(text, escaped);
  for (LineView v;;) {
    while (skipBlank && cutter.SkipBlankLine()) out.push_back({"", "", {""}, false});
    if (!cutter.Next(v)) break;
    if (look) look(v);
    out.push_back({std::string(v.Label), std::string(v.Mnemonic),
                   std::vector<std::string>(v.Operands.begin(), v.Operands.end()),
                   v.UnencodableCharacter});
  }
  return out;
}

// The bytes of a text handed over as characters, and whether they hold escaped characters.
struct SourceBytes {
  std::string bytes;
  bool escaped = false;
};
SourceBytes Encoded(std::u16string_view text) {
  SourceBytes out;
  out.bytes = platform::EncodeSourceText(text, out.escaped);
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
    u"a\u2603: jmp @a\u2603,\u2605 ; \u2605",
    u"\u0098\u2603\u0098: \u0098 \u0098",
    // Quotes: blanks, commas, colons and semicolons inside them stay.
    u"db \"ok\",13,10,\"$\"",
    u"cmp al,\"a\"",
    u"mov al,\";\" ; c",
    u"db\"a b\"",
    u"x: db \"a:b\"",
    u"\"",
    u"mov al,\"\u00FC\"",
    u"mov al,\"\u0416\"",
    u"mov al,\"\u0098\"",
    u"mov al,\"\u2603\u2603\"",
    u"db \"x\u2603\",\"\u0098\"",
    // Quotes in operands are read straight from the text; elsewhere, or not closed, they are not.
    u"x: \"a\"",
    u"x: db\"a\"",
    u"db \"a\" \"b\"",
    u"db \"a\"\"b\",\"\"",
    u"db a\"b,c\"d,\"e:f\"",
    u"db ,\"a\" ;\"",
    u"db \"unclosed, ; x",
    u"mov al,\"\" ; empty",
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
    // Blank lines, which the cutter may pass over: blanks (past a word of them), a comment.
    u"        ",
    u"                   ;  a comment after more than eight blanks",
    u"         \r",
    // A CR that no LF follows is a character of the line.
    u"mov\rax",
    u"mov ax,b\r",
    u"x:\r",
    u"; c\r",
};

// The lines and their tokens are the ones that TokeniseLine gives: texts with empty lines, lone
// CRs and LFs, with and without a final line end, and the edge lines. Each is read as the bytes
// that a text handed over as characters gives (escaped where it holds a character that the code
// page lacks), and the same bytes once more as a file's, escapes read as plain bytes.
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
  const char16_t* pieces[] = {u"\r\n", u"\r",  u"\n",     u" ",      u"l1:",    u".x:",
                              u"mov",  u"ax,", u"5",      u"\"",     u";c",     u"db",
                              u"$ff",  u"@p",  u"\u00FC", u"\u2603", u"\u0416", u"\u0098"};
  for (int n = 0; n < 200; ++n) {
    std::u16string text;
    const int length = static_cast<int>(rng() % 60);
    for (int i = 0; i < length; ++i) text += pieces[rng() % std::size(pieces)];
    texts.push_back(text);
  }
  int escapedTexts = 0;
  for (const std::u16string& text : texts) {
    const SourceBytes source = Encoded(text);
    escapedTexts += source.escaped;
    for (const bool skipBlank : {false, true}) {
      ASSERT_EQ(Cut(source.bytes, source.escaped, {}, skipBlank),
                OneByOne(source.bytes, source.escaped))
          << testing_support::N(text) << " skipping blank lines: " << skipBlank;
      ASSERT_EQ(Cut(source.bytes, false, {}, skipBlank), OneByOne(source.bytes, false))
          << testing_support::N(text) << " skipping blank lines: " << skipBlank;
    }
  }
  EXPECT_GT(escapedTexts, 50);  // the escaped reading is covered
}

// Whether `token` is a piece of `text` itself.
bool Views(std::string_view text, std::string_view token) {
  const std::less_equal<const char*> le;
  return le(text.data(), token.data()) &&
         le(token.data() + token.size(), text.data() + text.size());
}

// The tokens of a simple line are pieces of the text, not copies; a decimal number, which is
// rewritten, is a text of its own.
TEST(LineCutter, SimpleLinesViewTheText) {
  const std::string text =
      "start:  mov     ax,$FFFF ; c\r\n"
      "        jmp @start\r\n"
      ".x: movx b[si+02] , w[@y],\r\n"
      "mov cx,10";
  const std::vector<Tokens> seen = Cut(text, false, [&](const LineView& v) {
    for (const std::string_view token : {v.Label, v.Mnemonic}) {
      if (!token.empty()) {
        EXPECT_TRUE(Views(text, token)) << token;
      }
    }
    for (const std::string_view op : v.Operands) {
      if (!op.empty() && op != "0A") {
        EXPECT_TRUE(Views(text, op)) << op;
      }
    }
  });
  const std::vector<Tokens> expected = {{"start", "mov", {"ax", "FFFF"}, false},
                                        {"", "jmp", {"@start"}, false},
                                        {".x", "movx", {"b[si+02]", "w[@y]", ""}, false},
                                        {"", "mov", {"cx", "0A"}, false}};
  EXPECT_EQ(seen, expected);
}

// Random lines from a small alphabet: every line gives the tokens that TokeniseLine gives, and the
// label and mnemonic of every line of the simple form view the text. Once with a letter of the
// code page, once with a character that it lacks as well, so that the text is escaped.
TEST(LineCutter, RandomLinesGiveTheTokensOfTokeniseLine) {
  // The simple form: blanks, perhaps a label and its colon, a mnemonic, operands with blanks
  // around them and commas between, perhaps a comment; no quote or CR outside the comment.
  const std::regex simpleForm(
      "^ *(?:[^ :;\"\r]* *:)? *[^ :;\"\r]* *[^ ,:;\"\r]* *(?:, *[^ ,:;\"\r]* *)*(?:;.*)?$");
  for (const std::u16string alphabet :
       {u"abcmovx019$@.[]+,:;\"   \u0416", u"abcmovx019$@.[]+,:;\"   \u0416\u2603"}) {
    std::mt19937 rng(20240611);
    std::u16string characters;
    std::vector<bool> simple;
    for (int n = 0; n < 40000; ++n) {
      std::u16string line;
      const std::size_t length = rng() % 24;
      for (std::size_t i = 0; i < length; ++i) line += alphabet[rng() % alphabet.size()];
      simple.push_back(std::regex_match(testing_support::N(line), simpleForm));
      if (n > 0) characters += u"\r\n";
      characters += line;
    }
    const SourceBytes source = Encoded(characters);
    EXPECT_EQ(source.escaped, alphabet.back() == u'\u2603');
    const std::string_view text = source.bytes;
    // A good share of the lines has the simple form, so that the comparison covers it.
    EXPECT_GT(std::count(simple.begin(), simple.end(), true), 10000);
    std::size_t k = 0;
    // Lines of equal bodies have equal tokens after the label: pass 1 takes the texts of the
    // first for the others.
    std::map<std::string, Tokens, std::less<>> byBody;
    std::size_t repeated = 0;
    const std::vector<Tokens> cut = Cut(text, source.escaped, [&](const LineView& v) {
      if (simple[k++]) {
        EXPECT_TRUE(v.Label.empty() || Views(text, v.Label)) << k;
        EXPECT_TRUE(v.Mnemonic.empty() || Views(text, v.Mnemonic)) << k;
      }
      if (v.Body.empty()) return;
      EXPECT_TRUE(Views(text, v.Body)) << k;
      const Tokens tokens = {"", std::string(v.Mnemonic),
                             std::vector<std::string>(v.Operands.begin(), v.Operands.end()),
                             v.UnencodableCharacter};
      const auto [first, added] = byBody.try_emplace(std::string(v.Body), tokens);
      repeated += !added;
      EXPECT_EQ(first->second, tokens) << k << " " << BN(v.Body);
    });
    ASSERT_EQ(cut, OneByOne(text, source.escaped));
    EXPECT_EQ(k, simple.size());
    EXPECT_GT(repeated, 1000u);  // bodies repeat, so that the comparison covers them
  }
}

// The first LF is found wherever it stands, in texts shorter and longer than the steps taken, with
// and without bytes that share bits with it.
TEST(FindLineFeed, FindsTheFirstLineFeed) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char filler : {'a', '\x8A', '\x0B', '\r'}) {
      std::string text(length, filler);
      const char* begin = text.data();
      EXPECT_EQ(FindLineFeed(begin, begin + length), begin + length) << length;
      for (std::size_t at = 0; at < length; ++at) {
        std::string with = text;
        with[at] = '\n';
        for (std::size_t later = at + 1; later < length; later += 5) with[later] = '\n';
        EXPECT_EQ(FindLineFeed(with.data(), with.data() + length) - with.data(),
                  static_cast<std::ptrdiff_t>(at))
            << length << " " << at;
      }
    }
  }
}

// After the last line the cutter has no more, however often it is asked.
TEST(LineCutter, EndsAfterTheLastLine) {
  LineCutter cutter("a\r\nb", false);
  LineView v;
  ASSERT_TRUE(cutter.Next(v));
  EXPECT_EQ(v.Mnemonic, "a");
  ASSERT_TRUE(cutter.Next(v));
  EXPECT_EQ(v.Mnemonic, "b");
  EXPECT_FALSE(cutter.Next(v));
  EXPECT_FALSE(cutter.Next(v));
}

}  // namespace
}  // namespace brisel
