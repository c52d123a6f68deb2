#include "library/driver/CoreApi.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/driver/Diagnostics.h"
#include "library/driver/Listing.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "library/strings/StringTable.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace {

using brisel::CompileState;

// A result together with the storage its pointers point into.
struct OwnedResult : BriselResult {
  std::vector<std::uint8_t> outputBytes;
  std::string listingText;
  std::vector<std::string> texts;  // the files and messages of the diagnostics
  std::vector<BriselDiagnostic> list;
};

// Keeps what the result window would show.
class RecordingWindows : public brisel::NoWindows {
 public:
  void ShowInfo(std::int16_t&, std::int16_t& line, std::u16string& file, std::int32_t&) override {
    line_ = line;
    file_ = file;
  }
  std::int16_t line_ = 0;
  std::u16string file_;
};

// A folder of its own under the temporary folder for the output, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brisel-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw platform::FileError("no temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// UTF-8 source as Decode1251Lines gives a Windows-1251 one: every line ends with CR LF. A line end
// byte is never part of a longer UTF-8 sequence, so the text is decoded a line at a time; a line
// of ASCII, the usual kind, needs no decoding.
std::u16string DecodeUtf8Lines(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::u16string lines;
  lines.reserve(bytes.size() + bytes.size() / 8 + 2);
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
    const std::string_view line = bytes.substr(start, end - start);
    if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; }))
      lines.append(line.begin(), line.end());
    else
      lines += platform::FromUtf8(line);
    lines += u"\r\n";
    const bool pair = end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n';
    start = end + (pair ? 2 : 1);
  }
  return lines;
}

void Fail(OwnedResult& r, std::int32_t code, std::int32_t line, std::string file) {
  r.code = code;
  r.line = line;
  r.texts = {std::move(file), platform::ToUtf8(brisel::ResultCodeMessage(code))};
  r.list = {{code, line, 0, r.texts[0].c_str(), r.texts[1].c_str(), 0}};
}

// The problems of the failed compile, as the command lists them.
void FailWithDiagnostics(OwnedResult& r, std::int32_t code, const RecordingWindows& windows) {
  const CompileState& state = brisel::State();
  const brisel::DiagnosticList found =
      brisel::CollectDiagnostics(state, code, windows.line_, windows.file_);
  if (found.Items.empty()) {
    Fail(r, code, windows.line_, brisel::IncludePathOf(state, windows.file_));
    return;
  }
  r.code = code;
  r.line = windows.line_;
  // The texts first, the list after: the list points into them, and they no longer move.
  r.texts.clear();
  for (const brisel::Diagnostic& d : found.Items) {
    r.texts.push_back(d.Path);
    r.texts.push_back(d.Message);
  }
  if (found.Truncated) {
    r.texts.emplace_back();
    r.texts.push_back("stopped after " + std::to_string(brisel::kMostErrors) + " errors");
  }
  r.list.clear();
  for (std::size_t i = 0; i < found.Items.size(); ++i) {
    const brisel::Diagnostic& d = found.Items[i];
    r.list.push_back({d.Code, d.Line, d.Column, r.texts[2 * i].c_str(), r.texts[2 * i + 1].c_str(),
                      d.Note ? 1 : 0});
  }
  if (found.Truncated) {
    const std::size_t last = r.texts.size() - 2;
    r.list.push_back({code, 0, 0, r.texts[last].c_str(), r.texts[last + 1].c_str(), 1});
  }
}

// One compile, as the command runs it, with its output in a scratch folder.
void Compile(OwnedResult& r, std::u16string source) {
  CompileState& state = brisel::State();
  const ScratchFolder folder;
  const std::filesystem::path output = folder.Path() / "out.com";
  state.SourceText = std::move(source);
  state.OutputPath = platform::FromUtf8(output.string());
  state.IncludeFolders.clear();  // include files are found from the current directory only
  brisel::BuildInstructionTable();
  RecordingWindows windows;
  const std::int32_t code = brisel::RunCompile(windows, brisel::SourceFrom::Text);
  if (code != CodeNumber(brisel::ErrorCode::Success)) {
    FailWithDiagnostics(r, code, windows);
    return;
  }
  r.listingText = brisel::BuildListing();
  const std::string bytes = platform::ReadFileBytes(state.OutputPath);
  r.outputBytes.assign(bytes.begin(), bytes.end());
}

void Publish(OwnedResult& r) {
  r.output = r.outputBytes.data();
  r.output_size = r.outputBytes.size();
  r.listing = r.listingText.c_str();
  r.listing_size = r.listingText.size();
  r.diagnostics = r.list.data();
  r.diagnostic_count = r.list.size();
}

std::mutex compiling;  // the compile state is the process's one

}  // namespace

extern "C" BriselResult* brisel_compile(const uint8_t* source, size_t size, int32_t encoding) {
  if (encoding != BRISEL_SOURCE_1251 && encoding != BRISEL_SOURCE_UTF8) return nullptr;
  try {
    auto result = std::make_unique<OwnedResult>();
    OwnedResult& r = *result;
    r.code = CodeNumber(brisel::ErrorCode::Success);
    r.line = 0;
    const std::string_view bytes(reinterpret_cast<const char*>(source), source ? size : 0);
    std::u16string text =
        encoding == BRISEL_SOURCE_1251 ? platform::Decode1251Lines(bytes) : DecodeUtf8Lines(bytes);
    {
      const std::lock_guard lock(compiling);
      try {
        Compile(r, std::move(text));
      } catch (const platform::FileError&) {
        // The scratch folder or the output could not be made or read back.
        r.outputBytes.clear();
        r.listingText.clear();
        Fail(r, CodeNumber(brisel::ErrorCode::FileIoError), 0, {});
      }
    }
    Publish(r);
    return result.release();
  } catch (...) {
    return nullptr;  // memory ran out
  }
}

extern "C" void brisel_free_result(BriselResult* result) {
  std::unique_ptr<OwnedResult>(static_cast<OwnedResult*>(result));
}
