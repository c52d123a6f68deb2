#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/driver/CoreApi.h"
#include "library/strings/StringTable.h"
#include "platform/files/CodePage.h"
#include "support/TempFolder.h"

namespace {

struct ResultFree {
  void operator()(BriselResult* r) const noexcept { brisel_free_result(r); }
};
using Result = std::unique_ptr<BriselResult, ResultFree>;

Result Compile(const std::string& source, int32_t encoding = BRISEL_SOURCE_1251) {
  return Result(
      brisel_compile(reinterpret_cast<const uint8_t*>(source.data()), source.size(), encoding));
}

std::vector<uint8_t> Output(const BriselResult& r) {
  return {r.output, r.output + r.output_size};
}

std::string Message(int32_t code, const std::string& detail) {
  return platform::ToUtf8(brisel::ResultCodeMessage(code)) + ": " + detail;
}

struct Failure {
  const char* name;
  std::string source;
  int32_t code;
  int32_t line;
  const char* file;  // the include file as the command names it, or "" for the source
  int32_t column;
  const char* detail;  // the piece that the message names
};

// A source with one error gives one diagnostic with the result's code and line, the message of
// the string table with the offending piece, its column, and the file that the command would
// name; no output and no listing come with it.
TEST(CoreApi, FailureGivesOneDiagnostic) {
  testing_support::TempFolder folder;
  folder.Write("bad.inc", "nop\r\nnop\r\nfoo\r\n");
  const Failure cases[] = {
      {"unknown instruction", "nop\r\nfoo ax\r\nnop",
       CodeNumber(brisel::ErrorCode::UnknownInstruction), 2, "", 1, "foo"},
      {"line ends of every kind", "nop\rnop\n  foo ax",
       CodeNumber(brisel::ErrorCode::UnknownInstruction), 3, "", 3, "foo"},
      {"missing label", "jmp @nowhere", CodeNumber(brisel::ErrorCode::SymbolNotFound), 1, "", 5,
       "@nowhere"},
      {"missing include", "nop\r\ninclude none.inc", CodeNumber(brisel::ErrorCode::FileNotFound), 2,
       "", 9, "none.inc"},
      {"error inside an include", "nop\r\ninclude bad.inc",
       CodeNumber(brisel::ErrorCode::UnknownInstruction), 3, "bad.inc", 1, "foo"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Compile(c.source);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(r->line, c.line);
    EXPECT_EQ(r->output_size, 0u);
    EXPECT_EQ(r->listing_size, 0u);
    ASSERT_EQ(r->diagnostic_count, 1u);
    const BriselDiagnostic& d = r->diagnostics[0];
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.column, c.column);
    EXPECT_STREQ(d.file, c.file);
    EXPECT_EQ(d.message, Message(c.code, c.detail));
    EXPECT_EQ(d.note, 0);
  }
  // The output went elsewhere: the current directory holds only what was put there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

// Every error is listed in source order, each followed by its notes; the result stays the one
// the compile gives (here the duplicate label, at which pass 1 ends).
TEST(CoreApi, SeveralErrorsComeWithTheirNotes) {
  const Result r = Compile("MOV ax,bx\r\nx: nop\r\n  x: nop\r\njmp @none\r\n");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, CodeNumber(brisel::ErrorCode::SymbolDuplicated));
  EXPECT_EQ(r->line, 3);
  const struct {
    int32_t note, code, line, column;
    std::string message;
  } expected[] = {
      {0, 1, 1, 1, Message(1, "MOV")},
      {1, 1, 1, 1, "mnemonics are lower case: write 'mov', not 'MOV'"},
      {0, 10, 3, 3, Message(10, "x")},
      {1, 10, 2, 1, "first defined here"},
      {0, 3, 4, 5, Message(3, "@none")},
  };
  ASSERT_EQ(r->diagnostic_count, std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const BriselDiagnostic& d = r->diagnostics[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(d.note, expected[i].note);
    EXPECT_EQ(d.code, expected[i].code);
    EXPECT_EQ(d.line, expected[i].line);
    EXPECT_EQ(d.column, expected[i].column);
    EXPECT_EQ(d.message, expected[i].message);
    EXPECT_STREQ(d.file, "");
  }
}

TEST(CoreApi, SuccessGivesBytesAndListing) {
  const Result r = Compile("org $0100\r\nnop\r\nint $20\r\n");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, 0);
  EXPECT_EQ(r->line, 0);
  EXPECT_EQ(Output(*r), (std::vector<uint8_t>{0x90, 0xCD, 0x20}));  // nop; int imm8
  EXPECT_EQ(r->diagnostic_count, 0u);
  const std::string listing(r->listing, r->listing_size);
  EXPECT_EQ(listing.substr(0, listing.find('\n', listing.find('\n') + 1) + 1),
            "     1 0000                     org $0100\n"
            "     2 0100 90                  nop\n");
}

// The editor's UTF-8 gives what the same text gives as a Windows-1251 file: characters of db
// strings become code page bytes, and a byte-order mark is left out either way.
TEST(CoreApi, Utf8IsReadAsTheSameText) {
  const char* pairs[][2] = {
      {"db \"\xD0\x96\xD1\x8F\"", "db \"\xC6\xFF\""},
      {"\xEF\xBB\xBFnop\r\nnop", "\xEF\xBB\xBFnop\nnop\r\n"},
      {"nop\rfoo", "nop\r\nfoo"},
      // U+0098 is the byte 98h, in a label and in a db string alike.
      {"x\xC2\x98: db \"\xC2\x98\"\r\ndw @x\xC2\x98", "x\x98: db \"\x98\"\r\ndw @x\x98"},
  };
  for (const auto& [utf8, cp1251] : pairs) {
    SCOPED_TRACE(utf8);
    const Result a = Compile(utf8, BRISEL_SOURCE_UTF8);
    const Result b = Compile(cp1251, BRISEL_SOURCE_1251);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->code, b->code);
    EXPECT_EQ(a->line, b->line);
    EXPECT_EQ(Output(*a), Output(*b));
    EXPECT_EQ(std::string(a->listing, a->listing_size), std::string(b->listing, b->listing_size));
  }
  EXPECT_EQ(Output(*Compile("db \"\xD0\x96\"", BRISEL_SOURCE_UTF8)), std::vector<uint8_t>{0xC6});
}

// Characters of the editor's text that the code page lacks are characters of their own: labels
// with them work, and the listing and the messages show them as written.
TEST(CoreApi, Utf8CharactersOutsideTheCodePageAreKept) {
  const Result ok = Compile("a\u2603: nop\r\na\u2605: nop\r\njmp @a\u2603\r\n", BRISEL_SOURCE_UTF8);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->code, 0);
  EXPECT_EQ(Output(*ok), (std::vector<uint8_t>{0x90, 0x90, 0xEB, 0xFC}));
  const std::string listing =
      "     1 0000 90                  a\u2603: nop\n"
      "     2 0001 90                  a\u2605: nop\n"
      "     3 0002 EBFC                jmp @a\u2603\n";
  EXPECT_EQ(std::string(ok->listing, ok->listing_size).substr(0, listing.size()), listing);
  const Result bad = Compile("a\u2603: jmp @b\u2603", BRISEL_SOURCE_UTF8);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->code, CodeNumber(brisel::ErrorCode::SymbolNotFound));
  ASSERT_EQ(bad->diagnostic_count, 1u);
  EXPECT_EQ(bad->diagnostics[0].column, 9);
  EXPECT_EQ(bad->diagnostics[0].message, Message(bad->code, "@b\u2603"));
}

// Compiles on several threads at once each get their own program's result.
TEST(CoreApi, ThreadsGetTheirOwnResults) {
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      const std::string source = "nop\r\n" + std::string(t, 'x') + "db " + std::to_string(t);
      for (int i = 0; i < 50; ++i) {
        const Result r = Compile(source);
        const bool right =
            t == 0
                ? r && r->code == 0 && Output(*r) == std::vector<uint8_t>{0x90, 0}
                : r && r->code == CodeNumber(brisel::ErrorCode::UnknownInstruction) && r->line == 2;
        wrong[t] += right ? 0 : 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(CoreApi, OddCallsGetAClearAnswer) {
  EXPECT_EQ(brisel_compile(reinterpret_cast<const uint8_t*>("nop"), 3, 2), nullptr);
  EXPECT_EQ(brisel_compile(reinterpret_cast<const uint8_t*>("nop"), 3, -1), nullptr);
  const Result none(brisel_compile(nullptr, 0, BRISEL_SOURCE_UTF8));
  const Result empty = Compile("");
  ASSERT_NE(none, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(none->code, empty->code);
  EXPECT_EQ(Output(*none), Output(*empty));
  brisel_free_result(nullptr);
}

}  // namespace
