#pragma once
// Runs whole compiles in a temporary folder and reports what the result window would show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "support/TempFolder.h"
#include "support/TestText.h"

namespace testing_support {

struct CompileResult {
  std::int32_t code = -1;
  std::int16_t line = 0;
  std::u16string file;
  std::int16_t bytes = 0;
  bool outputExists = false;
  std::string output;  // the bytes of the output file, in hex pairs
  std::vector<int> passesShown;
};

class RecordingWindows : public brisel::CompileWindows {
 public:
  void ShowProgress() override {}
  void Update(int pass) override { result.passesShown.push_back(pass); }
  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t& code) override {
    result.bytes = bytes;
    result.line = line;
    result.file = file;
    result.code = code;
  }
  void ShowResult() override {}
  CompileResult result;
};

class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override { brisel::BuildInstructionTable(); }

  // Lines are joined with CR LF, as the host hands its editor's text over.
  static std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
  }

  CompileResult Compile(const std::string& utf8Source, const std::string& output = "out.com") {
    brisel::State().SourceText = U(utf8Source);
    // As the interface compiles its text: the characters become the bytes that the passes read.
    return Run(brisel::SourceFrom::Text, output);
  }

  // As the command compiles a source file of these bytes.
  CompileResult CompileFileBytes(std::string bytes, const std::string& output = "out.com") {
    platform::NormaliseLineEnds(bytes);
    brisel::State().Source = std::move(bytes);
    brisel::State().SourceEscaped = false;
    return Run(brisel::SourceFrom::Bytes, output);
  }

  TempFolder folder;

 private:
  CompileResult Run(brisel::SourceFrom from, const std::string& output) {
    brisel::State().OutputPath =
        U(output.empty() || output.starts_with('/') ? output : folder.File(output));
    RecordingWindows windows;
    const std::int32_t code = brisel::RunCompile(windows, from);
    CompileResult r = windows.result;
    EXPECT_EQ(code, r.code);
    const std::string path = N(brisel::State().OutputPath);
    r.outputExists = std::filesystem::exists(path);
    if (std::filesystem::is_regular_file(path)) {
      std::ifstream in(path, std::ios::binary);
      const std::string raw{std::istreambuf_iterator<char>(in), {}};
      r.output = Hex(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    }
    return r;
  }
};

inline const char* kHelloProgram =
    "org     $0100\r\nmov     ah,$13\r\nmov     al,$01\r\nmov     bh,$00\r\nmov     bl,$E9\r\n"
    "mov     cx,$0005\r\nmov     dh,$0C\r\nmov     dl,$23\r\npush    cs\r\npop     es\r\n"
    "mov     bp,@word\r\nint     $10\r\nxor     ah,ah\r\nint     $16\r\nint     $20\r\nword:\r\n"
    "db      \"Hello\"\r\n";

inline const char* kHelloBytes =
    "B4 13 B0 01 B7 00 B3 E9 B9 05 00 B6 0C B2 23 0E 07 BD 1C 01 CD 10 30 E4 CD 16 CD 20 48 65 6C "
    "6C 6F";

}  // namespace testing_support
