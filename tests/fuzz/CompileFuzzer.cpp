// Fuzzes a whole compile. The input is a main text (UTF-8, as the editor hands it over) and up to
// three include files (raw bytes, read as Windows-1251), separated by "%%\n":
//
//   MAIN %%\n a.inc %%\n b.inc %%\n sub/c.inc
//
// The files are written into a temporary folder of this process, which is the current directory
// while the compile runs, and the output goes to out.com in it. Each input is compiled twice; both
// compiles must give the same result, and the result must keep what RunCompile and the command line
// promise (CheckPromises, CheckInstructions, CheckFailureLine).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileInputs.h"
#include "library/driver/CompileState.h"
#include "library/driver/CompileWindows.h"
#include "library/driver/Diagnostics.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
#include "library/passes/BuildStatements.h"
#include "library/passes/ResolveSymbols.h"
#include "platform/files/CodePage.h"
#include "tests/fuzz/InstructionLength.h"
#include "tests/reference/EncoderWithFlags.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "%%\n";
constexpr std::array<const char*, 3> kIncludeNames = {"a.inc", "b.inc", "sub/c.inc"};

// The temporary folder of this process, for Require to remove: abort() runs no destructors.
fs::path folderToRemove;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "compile fuzzer: broken promise: %s\n", what);
  std::error_code ignored;
  if (!folderToRemove.empty()) fs::remove_all(folderToRemove, ignored);
  std::abort();
}

// A folder of this process under the system's temporary folder, removed when the process ends.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "brisel-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    path_ = pattern;
    folderToRemove = path_;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    folderToRemove.clear();
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const fs::path& Path() const { return path_; }

  void Write(const char* name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(out.good(), "a file can be written");
  }

  // Empties the folder and writes the include files of one input.
  void Fill(const std::vector<std::string_view>& includes) const {
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) fs::remove_all(entry);
    fs::create_directory(path_ / "sub");
    for (std::size_t i = 0; i < includes.size(); ++i) Write(kIncludeNames[i], includes[i]);
  }

 private:
  fs::path path_;
};

Workspace* workspace = nullptr;

// Makes a folder the current directory for as long as it lives. libFuzzer writes corpus and crash
// files by the paths it was given, so the fuzzer's own directory is back in place between inputs.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const fs::path& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  fs::path previous_;
};

struct Outcome {
  std::int32_t code = -1;
  std::int32_t shownCode = -1;
  std::int16_t shownBytes = 0;
  std::int16_t shownLine = 0;
  std::u16string shownFile;
  bool outputExists = false;
  bool outputIsFile = false;
  std::string output;
  int infoCalls = 0;
  int resultCalls = 0;

  bool operator==(const Outcome&) const = default;
};

class RecordingWindows : public brisel::NoWindows {
 public:
  explicit RecordingWindows(Outcome& outcome) : outcome_(outcome) {}
  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t& code) override {
    ++outcome_.infoCalls;
    outcome_.shownBytes = bytes;
    outcome_.shownLine = line;
    outcome_.shownFile = file;
    outcome_.shownCode = code;
  }
  void ShowResult() override { ++outcome_.resultCalls; }

 private:
  Outcome& outcome_;
};

Outcome Compile(const std::u16string& source, const fs::path& output) {
  brisel::CompileState& state = brisel::State();
  state.SourceText = source;
  state.OutputPath = platform::FromUtf8(output.string());
  Outcome outcome;
  RecordingWindows windows(outcome);
  {
    CurrentDirectory inFolder(workspace->Path());
    outcome.code = brisel::RunCompile(windows, brisel::SourceFrom::Text);
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(output, error);
  outcome.outputExists = fs::exists(status);
  outcome.outputIsFile = fs::is_regular_file(status);
  if (outcome.outputIsFile) {
    std::ifstream in(output, std::ios::binary);
    outcome.output.assign(std::istreambuf_iterator<char>(in), {});
  }
  return outcome;
}

// Lines of the main text, which the editor ends with CR LF.
std::size_t MainTextLines(std::u16string_view text) {
  if (text.empty()) return 0;
  std::size_t lines = 1;
  for (std::size_t at = text.find(u"\r\n"); at != std::u16string_view::npos;
       at = text.find(u"\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// Lines of a file, which end at CR LF, CR or LF; a final line end starts no further line.
std::size_t FileLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      ++lines;
    }
  }
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') ++lines;
  return lines;
}

// A failure names a line that is there: of the main text, or of the include file that the
// result window names, as the command line finds that file.
void CheckFailureLine(const Outcome& r, const std::u16string& source) {
  std::size_t lines = 0;
  if (r.shownFile.empty()) {
    lines = MainTextLines(source);
  } else {
    const auto& paths = brisel::State().IncludePaths;
    bool escaped = false;  // the names are kept as the main text's bytes write them
    const auto it = paths.find(platform::EncodeSourceText(r.shownFile, escaped));
    Require(it != paths.end(), "the include file of a failure has a path");
    // Include paths are found from the folder that the compile ran in.
    lines = FileLines(workspace->Path() / fs::path(platform::ToUtf8(it->second)));
  }
  Require(r.shownLine >= 1 && static_cast<std::size_t>(r.shownLine) <= lines,
          "a failure names a line of its file");
}

void CheckPromises(const Outcome& r) {
  Require(r.code >= 0 && r.code <= 12, "the result code is 0..12");
  Require(r.infoCalls == 1 && r.resultCalls == 1, "the result window is filled and shown once");
  Require(r.shownCode == r.code, "the result window shows the code that is returned");
  if (r.code != 0) {
    Require(!r.outputExists, "a failed compile leaves no file at the output path");
  } else {
    Require(r.outputIsFile, "a successful compile leaves the output file");
    Require(r.shownBytes >= 0 && static_cast<std::size_t>(r.shownBytes) == r.output.size(),
            "the byte count shown is the size of the output file");
  }
}

// After a failed compile: the error that the result names is among those listed (at most 100),
// at its line. The result takes its code from the flags as the last code statement left them:
// where an org or rb that pass 2 rejects, or a label that pass 3 misses, ends the compile, the
// code may be an earlier statement's; that error and one at the result's line are listed then.
void CheckDiagnostics(const Outcome& r) {
  const brisel::CompileState& state = brisel::State();
  const CurrentDirectory inFolder(workspace->Path());
  const brisel::DiagnosticList list =
      brisel::CollectDiagnostics(state, r.code, r.shownLine, r.shownFile);
  const std::string path = brisel::IncludePathOf(state, r.shownFile);
  std::size_t errors = 0;
  bool exact = false, atLine = false, elsewhere = false;
  for (const brisel::Diagnostic& d : list.Items) {
    if (d.Note) continue;
    ++errors;
    const bool here = d.Line == r.shownLine && d.Path == path;
    exact = exact || (here && d.Code == r.code);
    atLine = atLine || here;
    elsewhere = elsewhere || d.Code == r.code;
  }
  Require(errors <= brisel::kMostErrors, "at most 100 errors are listed");
  Require(exact || (atLine && elsewhere), "the result's error is listed");
}

// After a successful compile: the bytes written for each code statement are one whole
// instruction, and the ones that its final text encodes to. That text has the values that pass 3
// gave by number in place of their references.
void CheckInstructions() {
  const brisel::CompileState& state = brisel::State();
  const brisel::StatementList& list = state.Statements;
  // The program holds each code statement's bytes and each rb's zeros, in the order of the
  // statements (an rb after the last code writes none, and no code comes after it).
  const std::span<const std::uint8_t> program = state.Program.View();
  std::size_t at = 0;
  auto given = state.GivenValues.begin();
  for (std::size_t i = 0; i < list.Items().size(); ++i) {
    const brisel::Statement& st = list.Items()[i];
    const auto size = static_cast<std::uint16_t>(st.Size);
    const std::string_view m = list.MnemonicOf(st);
    if (st.Kind == brisel::StatementKind::Rb) at += size;
    if (m.empty() || m == "org" || m == "rb" || m == "include") continue;
    while (given != state.GivenValues.end() && static_cast<std::size_t>(given->statement) < i)
      ++given;
    std::string text(m);
    for (std::size_t k = 0; k < list.OperandIds(st).size(); ++k) {
      text += k == 0 ? ' ' : ',';
      if (given != state.GivenValues.end() && static_cast<std::size_t>(given->statement) == i &&
          given->operand == k) {
        brisel::TextBuffer operand;
        brisel::AppendGivenOperand(operand, list.Operand(st, k), *given, st.ShortForm);
        text += operand.View();
      } else {
        text += list.Operand(st, k);
      }
    }
    Require(at + size <= program.size(), "every statement's bytes are in the program");
    const std::span<const std::uint8_t> written = program.subspan(at, size);
    at += size;
    Require(fuzz_support::HasItsOwnLength(m, written),
            "every instruction written is as long as its opcode says");
    const brisel::EncodedBytes encoded = brisel::EncodeStatement(text);
    Require(std::ranges::equal(written, encoded.Span()), "the bytes written are the final text's");
  }
  Require(at >= program.size(), "the program holds nothing but the statements' bytes");
}

// The main text as the bytes of an include file with the same lines, when there is one: every
// character in the code page, every line end a CR LF, no include of its own (which an include file
// may not have) and no start that reads as a byte-order mark.
std::optional<std::string> AsIncludeFile(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pairedCr = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    const bool pairedLf = text[i] == u'\n' && i > 0 && text[i - 1] == u'\r';
    if ((text[i] == u'\r' && !pairedCr) || (text[i] == u'\n' && !pairedLf)) return std::nullopt;
    const auto byte = platform::CharTo1251(text[i]);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // A line is an include when pass 1 reads it as one, however it is spelled ("inclu:de" is one).
  for (std::string_view line : brisel::SourceLines(bytes)) {
    if (brisel::TokeniseLine(line, false).Mnemonic == "include") return std::nullopt;
  }
  // The main text's last line may be empty; a file's last line end starts no further line.
  return bytes + "\r\n";
}

// The compile reads any regular file that an include names. Under /proc and /sys a read can block
// or never end, which would be a fault of the fuzzing machine, not of the compiler.
bool NamesSystemFiles(std::string_view main) {
  for (std::string_view root : {"/proc", "\\proc", "/sys", "\\sys"}) {
    if (main.find(root) != std::string_view::npos) return true;
  }
  return false;
}

// Crash files go where the fuzzer was started, not into the temporary folder: unless the command
// line names a prefix, one is added.
void AddArtifactPrefix(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 ||
        std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0) {
      return;
    }
  }
  static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, prefix.data());
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size() - 1);
  *argv = arguments.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AddArtifactPrefix(argc, argv);
  brisel::BuildInstructionTable();
  static Workspace folder;
  workspace = &folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (pieces.size() < kIncludeNames.size()) {
    const std::size_t end = input.find(kSeparator, start);
    if (end == std::string_view::npos) break;
    pieces.push_back(input.substr(start, end - start));
    start = end + kSeparator.size();
  }
  pieces.push_back(input.substr(start));
  const std::string_view main = pieces.front();
  if (NamesSystemFiles(main)) return -1;

  workspace->Fill({pieces.begin() + 1, pieces.end()});
  const std::u16string source = platform::FromUtf8(main);
  const fs::path output = workspace->Path() / "out.com";

  const Outcome first = Compile(source, output);
  CheckPromises(first);
  if (first.code == 0) CheckInstructions();
  // 11 and 12 are faults of a whole step, not failures of a line.
  if (first.code >= 1 && first.code <= 10) CheckFailureLine(first, source);
  // An output that cannot be written belongs to no line; this one can be.
  if (first.code != 0) CheckDiagnostics(first);
  // The compile state is shared by every compile: nothing of one may show in the next.
  const Outcome second = Compile(source, output);
  Require(second == first, "the same input compiles to the same result twice");

  // Pass 1 reads the main text and include files apart; the same lines give the same program.
  if (const auto file = AsIncludeFile(source)) {
    workspace->Write("main.inc", *file);
    const Outcome included = Compile(u"include main.inc", output);
    Require(included.code == first.code && included.output == first.output,
            "the main text as an include file gives the same code and bytes");
    if (first.code != 0) {
      Require(included.shownLine == first.shownLine,
              "the main text as an include file fails at the same line");
    }
  }

  // With the first include file as the output: a compile whose main text names it, whether pass 1
  // got that far or not, fails and leaves it as it was.
  if (pieces.size() > 1) {
    const fs::path include = workspace->Path() / kIncludeNames[0];
    const Outcome over = Compile(source, include);
    const bool input = [&] {
      CurrentDirectory inFolder(workspace->Path());
      return brisel::IsCompileInput(brisel::State(), platform::FromUtf8(include.string()));
    }();
    if (input) {
      Require(over.code != 0 && over.outputIsFile && over.output == pieces[1],
              "a compile fails without touching an include file that its main text names");
    }
  }
  return 0;
}
