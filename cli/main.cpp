// brisel: the assembler for terminals and build scripts.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/driver/Diagnostics.h"
#include "library/driver/Listing.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
#include "library/strings/StringTable.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/OutputFile.h"

namespace {

using brisel::CompileState;
using platform::FromUtf8;
using platform::ToUtf8;

// Text for standard output or error, written through stdio. The C++ streams would bring their
// locales with them: most of a megabyte touched at every start, for a few lines of text.
class Writer {
 public:
  explicit Writer(std::FILE* file) : file_(file) {}
  Writer& operator<<(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    return *this;
  }
  Writer& operator<<(char c) {
    std::fputc(c, file_);
    return *this;
  }
  Writer& operator<<(std::integral auto value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

 private:
  std::FILE* file_;
};

Writer out(stdout);
Writer err(stderr);

constexpr std::string_view kUsage =
    "Usage:\n"
    "  brisel SOURCE [-o OUTPUT] [-l LISTING] [-M DEPFILE] [-I DIR]...\n"
    "                                assemble SOURCE into OUTPUT (default: SOURCE with .com);\n"
    "                                -l writes a listing, -M a make rule of the files read\n"
    "  brisel - -o OUTPUT            assemble the source read from standard input\n"
    "  brisel --encode 'STATEMENT'   print the bytes of one statement text\n"
    "  brisel --help                 show this help\n"
    "  brisel --version              show the version\n"
    "\n"
    "Sources are read as Windows-1251 text. An include file is looked for in the current\n"
    "directory, then in the folder of SOURCE, then in each -I DIR in the order given.\n"
    "A statement text is the mnemonic, one blank and the operands joined by commas, with numbers\n"
    "as two or four hexadecimal digits: 'mov ax,bx', 'mov al,05', 'j nz,0C', 'nop '.\n"
    "\n"
    "Exit status: 0 on success, 1 when the source or statement has an error, 2 on a usage error\n"
    "or an unreadable source file.\n";

int Usage(std::string_view problem) {
  err << "brisel: " << problem << "\nTry 'brisel --help'.\n";
  return 2;
}

std::string Message(std::int32_t code) {
  return ToUtf8(brisel::ResultCodeMessage(code)) + ".";
}

int Encode(std::string_view text) {
  using namespace brisel;
  BuildInstructionTable();
  bool escaped = false;
  const Encoding encoding = brisel::Encode(platform::EncodeSourceText(FromUtf8(text), escaped));
  const EncodedBytes& bytes = encoding.Bytes;

  std::string hex;
  for (std::size_t i = 0; i < bytes.Size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (i > 0) hex += ' ';
    hex += pair;
  }
  if (!hex.empty()) out << hex << '\n';

  // Only the encoder's four flags take part here; the others stand at their no-failure values.
  CompileState flags;
  flags.InstructionKnown = encoding.InstructionKnown;
  flags.OperandsValid = encoding.OperandsValid;
  flags.MemorySyntaxValid = encoding.MemorySyntaxValid;
  flags.OperandSyntaxValid = encoding.OperandSyntaxValid;
  flags.SymbolsResolved = flags.QuotesClosed = flags.ValueInRange = flags.SourceFileFound = true;
  const std::int32_t code = CodeNumber(ChooseErrorCode(flags));
  if (code == CodeNumber(ErrorCode::Success)) return 0;
  err << Message(code) << '\n';
  return 1;
}

struct Options {
  std::string source;
  std::string output;
  std::string listing;
  std::string depfile;
  std::vector<std::string> includeFolders;  // -I, in order
};

// Whether two paths name one file: ./a.asm, a link to a.asm or a second name of it is a.asm, and
// so is the path of a file that is not there yet, once both are resolved (two files that are
// there tell by themselves, without the look at every folder that resolving takes).
bool SamePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (const std::optional<bool> same = platform::SameExistingFile(FromUtf8(a), FromUtf8(b)))
    return *same;
  const std::string resolved = platform::ResolvedPath(FromUtf8(a));
  return !resolved.empty() && resolved == platform::ResolvedPath(FromUtf8(b));
}

std::optional<Options> ParseCompileArgs(const std::vector<std::string_view>& args, int& status) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "-l" || args[i] == "-M") {
      const std::string_view flag = args[i];
      if (++i == args.size())
        return status = Usage(std::string(flag) + " needs a path"), std::nullopt;
      std::string& target = flag == "-o" ? o.output : flag == "-l" ? o.listing : o.depfile;
      target = args[i];
    } else if (args[i].starts_with("-I")) {
      // -I DIR, or -IDIR as NASM takes it too
      std::string_view folder = args[i].substr(2);
      if (folder.empty()) {
        if (++i == args.size()) return status = Usage("-I needs a folder"), std::nullopt;
        folder = args[i];
      }
      o.includeFolders.emplace_back(folder);
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return status = Usage("unknown option " + std::string(args[i])), std::nullopt;
    } else if (o.source.empty()) {
      o.source = args[i];
    } else {
      return status = Usage("more than one source file"), std::nullopt;
    }
  }
  if (o.source.empty()) return status = Usage("no source file"), std::nullopt;
  // Paths reach the files as UTF-16 text: bytes that are no UTF-8 would name another file.
  std::vector<const std::string*> paths = {&o.source, &o.output, &o.listing, &o.depfile};
  for (const std::string& folder : o.includeFolders) paths.push_back(&folder);
  for (const std::string* path : paths) {
    if (ToUtf8(FromUtf8(*path)) != *path)
      return status = Usage("the path " + *path + " is not UTF-8 text"), std::nullopt;
  }
  if (o.output.empty()) {
    if (o.source == "-")
      return status = Usage("reading standard input needs -o OUTPUT"), std::nullopt;
    // The extension is what follows the last dot of the file's name; a leading dot (.prog) is
    // part of the name.
    const std::size_t nameStart = o.source.rfind('/') + 1;  // 0 without a slash
    const std::size_t dot = o.source.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    o.output = (hasExtension ? o.source.substr(0, dot) : o.source) + ".com";
  }
  const std::string* const written[] = {&o.output, &o.listing, &o.depfile};
  for (std::size_t i = 0; i < std::size(written); ++i) {
    const std::string& path = *written[i];
    if (path.empty()) continue;
    // Standard input is a file too when it is redirected from one.
    const bool replacesSource = o.source == "-" ? platform::IsOpenFile(STDIN_FILENO, FromUtf8(path))
                                                : SamePath(path, o.source);
    if (replacesSource) return status = Usage("an output would replace the source"), std::nullopt;
    for (std::size_t k = 0; k < i; ++k) {
      if (!written[k]->empty() && SamePath(path, *written[k]))
        return status = Usage("the output, the listing and the make rule need a path each"),
               std::nullopt;
    }
  }
  return o;
}

// Keeps what the result window would show, for the terminal.
class TerminalWindows : public brisel::NoWindows {
 public:
  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t&) override {
    bytes_ = bytes;
    line_ = line;
    file_ = file;
  }
  std::int16_t bytes_ = 0, line_ = 0;
  std::u16string file_;
};

// Tells, when `path` names an include file that the compile read, that `what` would replace it
// (an empty path names none).
bool WouldReplaceInclude(std::string_view what, const std::string& path) {
  const std::u16string* include = brisel::FindIncludeRead(brisel::State(), FromUtf8(path));
  if (include)
    err << "brisel: " << what << " would replace the include file " << ToUtf8(*include) << '\n';
  return include != nullptr;
}

// The listing and the make rule, written only after a successful compile.
int WriteReports(const Options& o) {
  if (WouldReplaceInclude("the listing", o.listing) ||
      WouldReplaceInclude("the make rule", o.depfile)) {
    return 1;
  }
  try {
    if (!o.listing.empty()) platform::WriteWholeFile(FromUtf8(o.listing), brisel::BuildListing());
    if (!o.depfile.empty())
      platform::WriteWholeFile(FromUtf8(o.depfile), brisel::BuildMakeRule(o.output, o.source));
  } catch (const std::exception& e) {
    err << "brisel: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

// A compile touches its memory once, in many small pieces: for a large source the heap is made to
// grow in large steps, so that the system gives it room a few times rather than hundreds, and
// what is freed stays for the next use. It is not advised onto huge pages. A huge page would save
// most of the faults of a large compile run again and again (a seventh at 30,000 lines), but where
// the system hands free memory back to its host (a virtual machine's free page reporting), the
// first touch of a huge page can wait for the host to back its 2 MB: about 8 ms in a quarter of
// the compiles run one at a time, a third slower at the median. Nothing depends on it but speed.
constexpr std::uint64_t kLargeSource = 128 * 1024;

void GrowHeapInLargeSteps() {
  // Large blocks come from the heap as well (32 MB is the most allowed).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);  // what is freed stays for the next use
  mallopt(M_TOP_PAD, 64 << 20);          // the heap grows 64 MB at a time, without touching it
}

int Compile(const std::vector<std::string_view>& args) {
  int status = 0;
  const auto options = ParseCompileArgs(args, status);
  if (!options) return status;

  CompileState& state = brisel::State();
  try {
    if (options->source == "-") {
      std::string bytes = platform::ReadDescriptorBytes(STDIN_FILENO, "standard input");
      platform::NormaliseLineEnds(bytes);
      if (bytes.size() >= kLargeSource) GrowHeapInLargeSteps();
      state.Source = std::move(bytes);
    } else {
      const std::u16string source = FromUtf8(options->source);
      const std::optional<std::uint64_t> size = platform::RegularFileSize(source);
      if (!size) {
        err << "brisel: cannot read " << options->source << ": not a readable file\n";
        return 2;
      }
      if (*size >= kLargeSource) GrowHeapInLargeSteps();
      // Mapped, the file is read by pass 1 a piece at a time into a small buffer, and its pages
      // are touched only where the messages or the listing read them again.
      state.Source = platform::SourceBytes::ReadTextFile(
          source, platform::SourceBytes::Reading::MapWhereLeased);
    }
  } catch (const platform::FileTooLarge& e) {
    err << "brisel: " << e.what() << '\n';
    return 1;
  } catch (const platform::FileError& e) {
    err << "brisel: " << e.what() << '\n';
    return 2;
  }
  state.OutputPath = FromUtf8(options->output);
  // After the current directory: the source's own folder, then the -I folders.
  state.IncludeFolders.clear();
  if (const std::size_t slash = options->source.rfind('/'); slash != std::string::npos)
    state.IncludeFolders.push_back(FromUtf8(options->source.substr(0, slash + 1)));
  for (const std::string& folder : options->includeFolders)
    state.IncludeFolders.push_back(FromUtf8(folder));

  brisel::BuildInstructionTable();
  TerminalWindows windows;
  const std::int32_t code = brisel::RunCompile(windows);
  if (code == CodeNumber(brisel::ErrorCode::Success)) {
    // Without its listing or make rule the compile has failed: a build must not take the output.
    if (const int reports = WriteReports(*options); reports != 0) {
      brisel::DeleteFailedOutput();
      return reports;
    }
    // With the program (or its listing) going to standard output, the message must not join it.
    const bool outputIsStdout = std::ranges::any_of(
        std::array{&options->output, &options->listing, &options->depfile},
        [](const std::string* path) {
          return !path->empty() && platform::IsOpenFile(STDOUT_FILENO, FromUtf8(*path));
        });
    (outputIsStdout ? err : out) << ToUtf8(brisel::LoadText(103)) << '\n'
                                 << windows.bytes_ << ToUtf8(brisel::LoadText(104)) << '\n';
    return 0;
  }
  using brisel::ErrorCode;
  if (code == CodeNumber(ErrorCode::FileIoError) &&
      WouldReplaceInclude("the output", options->output))
    return 1;
  const brisel::FileFault& fault = state.LastFileFault;
  const bool faulted = (code == CodeNumber(ErrorCode::FileIoError) ||
                        code == CodeNumber(ErrorCode::SizeLimitExceeded)) &&
                       !fault.Text.empty();
  // A file that could not be written belongs to no source line.
  if (faulted && fault.Writing) {
    err << "brisel: " << fault.Text << '\n';
    return 1;
  }
  const std::string source = options->source == "-" ? "<stdin>" : options->source;
  const brisel::DiagnosticList list =
      brisel::CollectDiagnostics(state, code, windows.line_, windows.file_);
  if (list.Items.empty()) {
    // Every failure of the source is recorded; this stays in case one was not.
    const std::string where =
        windows.file_.empty() ? source : brisel::IncludePathOf(state, windows.file_);
    const std::string reason =
        faulted ? ToUtf8(brisel::ResultCodeMessage(code)) + ": " + fault.Text : Message(code);
    err << where << ':' << windows.line_ << ": error: " << reason << '\n';
    return 1;
  }
  for (const brisel::Diagnostic& d : list.Items) {
    err << (d.Path.empty() ? source : d.Path) << ':' << d.Line << ':' << d.Column
        << (d.Note ? ": note: " : ": error: ") << d.Message << '\n';
  }
  if (list.Truncated) err << "brisel: stopped after " << brisel::kMostErrors << " errors\n";
  return 1;
}

int Run(const std::vector<std::string_view>& args) {
  if (args.empty()) return Usage("nothing to do");
  if (args[0] == "--help" || args[0] == "-h") {
    out << kUsage;
    return 0;
  }
  if (args[0] == "--version") {
    out << "brisel " BRISEL_VERSION "\n";
    return 0;
  }
  if (args[0] == "--encode") {
    if (args.size() != 2) return Usage("--encode takes one statement text");
    return Encode(args[1]);
  }
  return Compile(args);
}

}  // namespace

int main(int argc, char** argv) {
  // A large source is mapped under a read lease (see SourceBytes): a process that opens it to
  // write waits for the compile to end, and its lease break, signalled with SIGIO, is not to end
  // this one. The command does no signalled I/O of its own.
  std::signal(SIGIO, SIG_IGN);
  int status = Run({argv + 1, argv + argc});
  // The compile state of a large program takes a while to take apart, and the process is ending
  // anyway: the output is flushed and the process leaves without it.
  // What standard output did not take (a full disk, say) is a failure like any other write.
  const bool flushed = std::fflush(stdout) == 0;
  if (!flushed || std::ferror(stdout)) {
    err << "brisel: cannot write standard output"
        << (flushed ? "" : std::string(": ") + std::strerror(errno)) << '\n';
    if (status == 0) status = 1;
  }
  std::fflush(nullptr);
  std::_Exit(status);
}
