#include "library/driver/RunCompile.h"

#include <new>
#include <optional>

#include "library/common/Fault.h"
#include "library/driver/CompileInputs.h"
#include "library/driver/CompileState.h"
#include "library/passes/Passes.h"
#include "platform/files/FileSystem.h"

namespace brisel {
namespace {

// Runs one step under the fault trap. Returns the kind of fault that ended it, if one did; what
// the system said of a file goes to `fileFault` when one is given.
template <typename Step>
std::optional<FaultKind> Trapped(Step&& step, FileFault* fileFault = nullptr) noexcept {
  const auto keep = [&](const platform::FileError& e) {
    if (fileFault) *fileFault = {e.what(), e.action == platform::FileError::Action::Write};
  };
  try {
    step();
    return std::nullopt;
  } catch (const Fault& fault) {
    return fault.kind;
  } catch (const platform::FileTooLarge& e) {
    keep(e);
    return FaultKind::Limit;
  } catch (const platform::FileError& e) {
    keep(e);
    return FaultKind::FileIo;
  } catch (const std::bad_alloc&) {
    return FaultKind::Limit;
  } catch (...) {
    return FaultKind::FileIo;
  }
}

void ResetFlags(CompileState& s) {
  s.InstructionKnown = s.OperandsValid = s.SymbolsResolved = s.MemorySyntaxValid = true;
  s.OperandSyntaxValid = s.QuotesClosed = s.ValueInRange = true;
  s.SymbolDuplicated = false;
  s.BytesWritten = 0;
  s.LastFileFault = {};
  s.Errors.clear();
  s.ErrorKeys.clear();
  s.Settled.reset();
}

}  // namespace

void DeleteFailedOutput() noexcept {
  const CompileState& s = State();
  // An output path that names an include file was never written: the file is the include's.
  (void)Trapped([&] {
    if (!IsCompileInput(s, s.OutputPath)) platform::DeleteRegularFile(s.OutputPath);
  });
}

std::int32_t RunCompile(CompileWindows& windows, SourceFrom from) noexcept {
  CompileState& s = State();
  ResetFlags(s);
  (void)Trapped([&] { windows.ShowProgress(); });

  // A fault ends its pass; the passes after it would work on a cut-off program, so they are skipped
  // and the fault is reported, unless the flags already name a failure.
  //
  // Where a failure ends the compile its result is settled; the passes that can still run go on
  // (unseen, writing nothing) only to record the source's other errors, and the settled result
  // is put back when they end.
  bool cutOff = false;
  const auto pass = [&](int number, auto&& run) {
    if (cutOff) return;
    if (!s.Settled) (void)Trapped([&] { windows.Update(number); });
    const std::optional<FaultKind> ended = Trapped(run, &s.LastFileFault);
    if (!ended) return;
    cutOff = true;
    if (Trapped([&] { SettleFault(s, *ended); })) {
      Settle(s);  // no room to record it: the result is kept all the same
      if (!s.Settled->Fault) s.Settled->Fault = ended;
    }
  };

  pass(1, [&] {
    if (from == SourceFrom::Text) UseSourceText(s);
    // A mapped source is read a piece at a time: the compile never holds a large file whole.
    struct EndsReading {
      platform::SourceBytes& source;
      ~EndsReading() { source.EndReading(); }
    } endsReading{s.Source};
    BuildStatementList(
        s, s.Source.size(),
        [&s] {
          const platform::SourceBytes::Piece piece = s.Source.ReadPiece();
          return SourcePiece{piece.bytes, piece.last};
        },
        s.SourceEscaped);
  });
  if (!(s.QuotesClosed && s.OperandsValid && !s.IncludeFailed && s.SourceFileFound &&
        !s.SymbolDuplicated && s.ValueInRange))
    Settle(s);
  pass(2, [&] { AssignOffsets(s); });
  if (!s.OperandsValid) Settle(s);
  pass(3, [&] { ResolveLabels(s); });
  if (!(s.OperandsValid && s.SymbolsResolved)) Settle(s);
  pass(4, [&] { WriteOutput(s, s.OutputPath); });
  // A fault is reported unless the flags already name a failure.
  const FaultKind fault = s.Settled && s.Settled->Fault ? *s.Settled->Fault : FaultKind::Limit;
  const bool faulted = s.Settled && s.Settled->Fault;
  RestoreSettled(s);

  ErrorCode code = ChooseErrorCode(s);
  if (code == ErrorCode::Success && faulted) {
    code = fault == FaultKind::FileIo ? ErrorCode::FileIoError : ErrorCode::SizeLimitExceeded;
  }

  Int16 bytes = s.BytesWritten;
  Int16 line = s.CurrentLine;
  std::u16string file = FileCharacters(s, s.CurrentFile);
  std::int32_t errMsg = CodeNumber(code);
  (void)Trapped([&] { windows.ShowInfo(bytes, line, file, errMsg); });
  if (code != ErrorCode::Success) DeleteFailedOutput();
  (void)Trapped([&] { windows.Update(5); });
  (void)Trapped([&] { windows.ShowResult(); });
  return CodeNumber(code);
}

}  // namespace brisel
