// The errors a compile lists: every one of the source, in source order, at its column, naming its
// piece; the compile's own result among them and never changed by them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/driver/Diagnostics.h"
#include "library/strings/StringTable.h"
#include "platform/files/CodePage.h"
#include "support/CompileFixture.h"

namespace brisel {
namespace {

using testing_support::CompileResult;

class Diagnostics : public testing_support::CompileTest {
 protected:
  DiagnosticList ListFor(const std::string& source, CompileResult* result = nullptr) {
    const CompileResult r = Compile(source);
    if (result) *result = r;
    return CollectDiagnostics(State(), r.code, r.line, r.file);
  }
};

std::string L(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

struct Listed {
  int line;
  int column;
  ErrorCode code;
  std::string detail;
  bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& e) {
  return out << e.line << ':' << e.column << " code " << CodeNumber(e.code) << " '" << e.detail
             << "'";
}

// The errors of the source itself, notes left out, each with the detail that its message gives
// after the reason.
std::vector<Listed> ErrorsOf(const DiagnosticList& list) {
  std::vector<Listed> errors;
  for (const Diagnostic& d : list.Items) {
    if (d.Note) continue;
    EXPECT_EQ(d.Path, "");
    const std::string reason = platform::ToUtf8(ResultCodeMessage(d.Code)) + ": ";
    EXPECT_TRUE(d.Message.starts_with(reason)) << d.Message;
    const std::string detail =
        d.Message.starts_with(reason) ? d.Message.substr(reason.size()) : d.Message;
    errors.push_back({d.Line, d.Column, static_cast<ErrorCode>(d.Code), detail});
  }
  return errors;
}

TEST_F(Diagnostics, EverySourceErrorInOrderAtItsPiece) {
  using enum ErrorCode;
  const struct {
    const char* name;
    std::string source;
    std::vector<Listed> errors;
  } cases[] = {
      {"pass 1 ends at the label; the later passes still look",
       L({"nop", "frob ax", "mov ax,bl", "x: nop", "  x: nop", "mov al,b[zz]", "nop x",
          "jmp @nowhere", "include missing.inc", "db \"abc"}),
       {{2, 1, UnknownInstruction, "frob"},
        {3, 5, BadOperands, "ax,bl"},
        {5, 3, SymbolDuplicated, "x"},
        {6, 8, BadMemorySyntax, "b[zz]"},
        {7, 5, BadOperandSyntax, "x"},
        {8, 5, SymbolNotFound, "@nowhere"},
        {9, 9, FileNotFound, "missing.inc"},
        {10, 4, MissingQuote, "\"abc"}}},
      {"pass 3 ends at the first missing label; pass 4 still looks",
       L({"org $0100", "jmp @missing", "mov al,b[bx+@t+xx]", "call @other", "loop bx",
          "mov ax,w[@t+@gone]", "t: db 1"}),
       {{2, 5, SymbolNotFound, "@missing"},
        {3, 8, BadMemorySyntax, "b[bx+@t+xx]"},
        {4, 6, SymbolNotFound, "@other"},
        // Pass 4 takes loop and jcxz, which have no other form, as a value out of range.
        {5, 6, ValueOutOfRange, "bx"},
        {6, 13, SymbolNotFound, "@gone"}}},
      {"pass 4 goes on past the first statement it cannot write",
       L({"nop", "top: rb 200", "loop @top", "inc r8", "db 300", "nop"}),
       {{3, 6, ValueOutOfRange, "@top"},
        {4, 5, BadOperandSyntax, "r8"},
        {5, 4, BadOperands, "300"}}},
      {"a reference given its number beside an operand that pass 4 rejects",
       L({"t: nop", "mov b[zz],@t", "mov al,@t", "mov w[bx+yy],@t"}),
       {{2, 5, BadMemorySyntax, "b[zz]"}, {4, 5, BadMemorySyntax, "w[bx+yy]"}}},
      {"an rb that would move the counter back ends the compile, not the search",
       L({"rb $8000", "frob ax", "jmp @n", "rb 40000"}),
       {{1, 4, SizeLimitExceeded, "$8000"},
        {2, 1, UnknownInstruction, "frob"},
        {3, 5, SymbolNotFound, "@n"},
        {4, 4, SizeLimitExceeded, "40000"}}},
      // The result is "symbol not found" at the jump, and so is the error listed for it.
      {"a displacement beyond 16 bits ends pass 3 with the label's flag clear",
       L({"org $8000", "x: rb 16", "org 256", "jmp @x"}),
       {{4, 5, SymbolNotFound, "@x"}}},
      {"directives and numbers as written",
       L({"org $100", "rb @x", "x: mov al,\"ü\"", "include a,b", "  mov cx,  5,6"}),
       {{1, 5, BadOperands, "$100"},
        {2, 4, BadOperands, "@x"},
        {3, 11, ValueOutOfRange, "\"ü\""},
        {4, 9, BadOperands, "a,b"},
        {5, 7, BadOperands, "cx,  5,6"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DiagnosticList list = ListFor(c.source);
    EXPECT_EQ(ErrorsOf(list), c.errors);
    EXPECT_FALSE(list.Truncated);
  }
}

// A text handed over with characters that the code page lacks: the messages name the pieces as
// they were written, and columns count the characters of the line.
TEST_F(Diagnostics, NameThePiecesWithTheCharactersOutsideTheCodePage) {
  using enum ErrorCode;
  CompileResult r;
  const DiagnosticList list = ListFor(L({"a☃: jmp @b☃", "  db \"a☃b\" ; ☃", "☃ ax", "a☃: nop",
                                         "include missing☃.inc", "mov al,\"★\""}),
                                      &r);
  EXPECT_EQ(ErrorsOf(list), (std::vector<Listed>{{1, 9, SymbolNotFound, "@b☃"},
                                                 {2, 6, ValueOutOfRange, "\"a☃b\""},
                                                 {3, 1, UnknownInstruction, "☃"},
                                                 {4, 1, SymbolDuplicated, "a☃"},
                                                 {5, 9, FileNotFound, "missing☃.inc"},
                                                 {6, 8, ValueOutOfRange, "\"★\""}}));
  // The first definition of the label, in the line as written.
  const auto note = std::find_if(list.Items.begin(), list.Items.end(),
                                 [](const Diagnostic& d) { return d.Note; });
  ASSERT_NE(note, list.Items.end());
  EXPECT_EQ(note->Line, 1);
  EXPECT_EQ(note->Column, 1);

  // An include file whose name has such a character is named by its path.
  folder.Write("☃.inc", "nop\r\njmp @nowhere\r\n");
  const DiagnosticList included = ListFor(L({"nop", "include ☃.inc"}), &r);
  EXPECT_EQ(IncludePathOf(State(), r.file), "☃.inc");
  ASSERT_EQ(included.Items.size(), 1u);
  EXPECT_EQ(included.Items[0].Path, "☃.inc");
  EXPECT_EQ(included.Items[0].Line, 2);
  EXPECT_EQ(included.Items[0].Column, 5);
}

TEST_F(Diagnostics, AnIncludeFileIsShownAsItWasCompiled) {
  folder.Write("lib.inc", "nop\r\n  jmp @nowhere\r\n");
  const CompileResult r = Compile(L({"nop", "include lib.inc"}));
  ASSERT_EQ(r.code, CodeNumber(ErrorCode::SymbolNotFound));
  // The file goes before the messages are made: they point into the line that was compiled.
  std::filesystem::remove(folder.File("lib.inc"));
  const DiagnosticList list = CollectDiagnostics(State(), r.code, r.line, r.file);
  ASSERT_EQ(list.Items.size(), 1u);
  EXPECT_EQ(list.Items[0].Path, "lib.inc");
  EXPECT_EQ(list.Items[0].Line, 2);
  EXPECT_EQ(list.Items[0].Column, 7);
  EXPECT_TRUE(list.Items[0].Message.ends_with(": @nowhere")) << list.Items[0].Message;
}

TEST_F(Diagnostics, ADuplicateLabelPointsAtItsFirstDefinition) {
  folder.Write("lib.inc", "nop\r\n  .l: nop\r\n");
  const DiagnosticList list = ListFor(L({"main:", "include lib.inc", "main: nop", ".l: nop"}));
  ASSERT_EQ(list.Items.size(), 4u);
  EXPECT_EQ(list.Items[0].Line, 3);
  EXPECT_FALSE(list.Items[0].Note);
  EXPECT_EQ(list.Items[1].Message, "first defined here");
  EXPECT_EQ(list.Items[1].Path, "");
  EXPECT_EQ(list.Items[1].Line, 1);
  // A local label is the same label under the same global one.
  EXPECT_EQ(list.Items[2].Line, 4);
  EXPECT_EQ(list.Items[3].Path, "lib.inc");
  EXPECT_EQ(list.Items[3].Line, 2);
  EXPECT_EQ(list.Items[3].Column, 3);
}

// Past 100 errors the list stops; the result's error (here the flags of the last code statement,
// which outrank the missing label at the result's line) and the one at its line keep their places.
TEST_F(Diagnostics, TheResultStaysInAListCutAtOneHundred) {
  std::string source;
  for (int i = 1; i <= 150; ++i) source += "frob" + std::to_string(i) + "\r\n";
  source += "jmp @none\r\nmov al,b[zz]\r\n";
  CompileResult r;
  const DiagnosticList list = ListFor(source, &r);
  EXPECT_EQ(r.code, CodeNumber(ErrorCode::BadMemorySyntax));
  EXPECT_EQ(r.line, 151);
  EXPECT_TRUE(list.Truncated);
  ASSERT_EQ(list.Items.size(), kMostErrors);
  EXPECT_EQ(list.Items[97].Line, 98);
  EXPECT_EQ(list.Items[98].Line, 151);
  EXPECT_EQ(list.Items[98].Code, CodeNumber(ErrorCode::SymbolNotFound));
  EXPECT_EQ(list.Items[99].Line, 152);
  EXPECT_EQ(list.Items[99].Code, CodeNumber(ErrorCode::BadMemorySyntax));
}

// A source is outside input: what it holds cannot drive the terminal that shows its errors.
TEST_F(Diagnostics, ControlCharactersAreWrittenOut) {
  const DiagnosticList list = ListFor(L({"fr\x1B[2Job ax"}));
  ASSERT_EQ(list.Items.size(), 1u);
  EXPECT_EQ(list.Items[0].Message,
            platform::ToUtf8(ResultCodeMessage(ErrorCode::UnknownInstruction)) + ": fr\\x1B[2Job");
}

// Over the compile fuzzer's inputs (main text, then include files, split at "%%\n"), and sources
// made of lines with and without errors: the error that the result names is among those listed,
// at most one a line, and the result is the one that the flags and line give alone.
TEST_F(Diagnostics, TheResultsErrorIsAlwaysListed) {
  std::vector<std::vector<std::string>> inputs;
  const std::filesystem::path root = BRISEL_SOURCE_DIR;
  for (const char* corpus :
       {"tests/fuzz/corpus/fuzz_compile", "tests/fuzz/regressions/fuzz_compile"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / corpus)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      std::vector<std::string> pieces;
      std::size_t start = 0;
      while (pieces.size() < 3) {
        const std::size_t end = bytes.find("%%\n", start);
        if (end == std::string::npos) break;
        pieces.push_back(bytes.substr(start, end - start));
        start = end + 3;
      }
      pieces.push_back(bytes.substr(start));
      if (pieces[0].find("/proc") != std::string::npos ||
          pieces[0].find("/sys") != std::string::npos)
        continue;
      inputs.push_back(pieces);
    }
  }
  ASSERT_GT(inputs.size(), 20u);
  const char* lines[] = {"nop",     "frob ax",   "x: nop",        "db \"ab",
                         "jmp @x",  "jmp @none", "loop bx",       "mov al,b[zz]",
                         "nop x",   "org $100",  "include a.inc", "rb 200",
                         "loop @x", "inc r8",    "db 300",        "mov ax,w[@x+@y]",
                         "y: db 1", "jcxz @far", "far: nop",      "include none"};
  unsigned seed = 7;
  for (int n = 0; n < 400; ++n) {
    std::string source;
    for (int k = 0; k < 1 + n % 9; ++k) {
      seed = seed * 1103515245 + 12345;
      source += std::string(lines[(seed >> 16) % std::size(lines)]) + "\r\n";
    }
    inputs.push_back({source, "nop\r\nbad ax\r\nx: nop\r\n"});
  }

  const char* includeNames[] = {"a.inc", "b.inc", "sub/c.inc"};
  std::filesystem::create_directory(folder.File("sub"));
  int failures = 0;
  for (const std::vector<std::string>& input : inputs) {
    for (std::size_t i = 1; i < input.size(); ++i) folder.Write(includeNames[i - 1], input[i]);
    CompileResult r;
    const DiagnosticList list = ListFor(input[0], &r);
    if (r.code == 0) {
      EXPECT_TRUE(list.Items.empty()) << input[0];
      continue;
    }
    ++failures;
    // An output that cannot be written belongs to no line; these inputs write theirs.
    const std::string path = IncludePathOf(State(), r.file);
    const auto listed = [&](std::int32_t code, bool atResultLine) {
      return std::any_of(list.Items.begin(), list.Items.end(), [&](const Diagnostic& d) {
        return !d.Note && d.Code == code && (!atResultLine || (d.Line == r.line && d.Path == path));
      });
    };
    // The result takes its code from the flags as the last code statement left them: when an
    // org or rb that pass 2 rejects, or a label that pass 3 misses, ends the compile, the code
    // may be an earlier statement's and the line the directive's or the reference's. Both of
    // those errors are listed then, each at its own line.
    const bool atResultLine = std::any_of(
        list.Items.begin(), list.Items.end(),
        [&](const Diagnostic& d) { return !d.Note && d.Line == r.line && d.Path == path; });
    EXPECT_TRUE(listed(r.code, true) || (atResultLine && listed(r.code, false)))
        << "code " << r.code << " at " << path << ":" << r.line << " in\n"
        << input[0];
    std::vector<std::pair<std::string, int>> places;
    for (const Diagnostic& d : list.Items) {
      if (!d.Note) places.emplace_back(d.Path, d.Line);
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << input[0];
  }
  EXPECT_GT(failures, 100);
}

}  // namespace
}  // namespace brisel
