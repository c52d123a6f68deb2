#include "library/driver/CompileState.h"

#include <algorithm>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace brisel {

void StatementList::Clear() {
  items_.clear();
  blanks_.clear();
  counted_ = 0;
  last_ = {};
  labels_.Clear();
  texts_.Clear();
  operands_.Clear();
}

void StatementList::CheckRoom() const {
  if (counted_ == INT16_MAX) throw Fault(FaultKind::Limit, "more than 32767 statements");
}

void StatementList::CountBlank(Int16 line, std::u16string_view file) {
  CheckRoom();
  ++counted_;
  blanks_.push_back({file, static_cast<std::uint32_t>(items_.size()), line});
  last_ = {line, file};
}

bool StatementList::Append(const Statement& statement) {
  CheckRoom();
  if (!statement.Label.empty() &&
      !labels_.Insert(statement.Label, static_cast<int>(items_.size())).second) {
    return false;
  }
  ++counted_;
  last_ = {statement.Line, statement.File};
  Statement& added = items_.emplace_back(statement);
  added.HasReference = std::any_of(
      added.Operands.begin(), added.Operands.end(),
      [](std::u16string_view op) { return std::find(op.begin(), op.end(), u'@') != op.end(); });
  return true;
}

int StatementList::FindLabel(std::u16string_view label) const {
  const int* found = labels_.Find(label);
  return found ? *found : -1;
}

const std::u16string* FindIncludeRead(const CompileState& state, std::u16string_view path) {
  const auto found = std::find_if(
      state.IncludesRead.begin(), state.IncludesRead.end(),
      [path](const std::u16string& include) { return platform::IsSameFile(include, path); });
  return found == state.IncludesRead.end() ? nullptr : &*found;
}

ErrorCode ChooseErrorCode(const CompileState& s) {
  // The order of the tests is not the order of the codes.
  const struct {
    bool failed;
    ErrorCode code;
  } tests[] = {
      {!s.InstructionKnown, ErrorCode::UnknownInstruction},
      {!s.ValueInRange, ErrorCode::ValueOutOfRange},
      {!s.SourceFileFound, ErrorCode::FileNotFound},
      {s.IncludeFailed, ErrorCode::NestedInclude},
      {s.SymbolDuplicated, ErrorCode::SymbolDuplicated},
      {!s.OperandsValid, ErrorCode::BadOperands},
      {!s.MemorySyntaxValid, ErrorCode::BadMemorySyntax},
      {!s.OperandSyntaxValid, ErrorCode::BadOperandSyntax},
      {!s.SymbolsResolved, ErrorCode::SymbolNotFound},
      {!s.QuotesClosed, ErrorCode::MissingQuote},
  };
  for (const auto& t : tests) {
    if (t.failed) return t.code;
  }
  return ErrorCode::Success;
}

void RecordError(CompileState& s, ErrorCode code, ErrorPiece piece, std::u16string_view detail,
                 bool provisional) {
  // Passes 2 and 3 run more than once and meet the same errors again.
  std::u16string key = s.CurrentFile;
  key += {u'\0', static_cast<char16_t>(s.CurrentLine), static_cast<char16_t>(CodeNumber(code))};
  key += detail;
  if (!s.ErrorKeys.insert(std::move(key)).second) return;
  s.Errors.push_back(
      {code, s.CurrentLine, s.CurrentFile, piece, std::u16string(detail), provisional});
}

void Settle(CompileState& s) {
  if (s.Settled) return;
  s.Settled = SettledResult{s.InstructionKnown,  s.OperandsValid,      s.SymbolsResolved,
                            s.MemorySyntaxValid, s.OperandSyntaxValid, s.QuotesClosed,
                            s.ValueInRange,      s.IncludeFailed,      s.SourceFileFound,
                            s.SymbolDuplicated,  s.CurrentLine,        s.CurrentFile,
                            s.BytesWritten,      s.LastFileFault,      std::nullopt};
}

void SettleFault(CompileState& s, FaultKind kind) {
  if (!s.LastFileFault.Writing) {
    const ErrorCode code =
        kind == FaultKind::FileIo ? ErrorCode::FileIoError : ErrorCode::SizeLimitExceeded;
    if (s.LastFileFault.Text.empty())
      RecordError(s, code, ErrorPiece::Operands);
    else
      RecordError(s, code, ErrorPiece::Fault, platform::FromUtf8(s.LastFileFault.Text));
  }
  if (s.Settled) return;
  Settle(s);
  s.Settled->Fault = kind;
}

void RestoreSettled(CompileState& s) {
  if (!s.Settled) return;
  const SettledResult& r = *s.Settled;
  s.InstructionKnown = r.InstructionKnown;
  s.OperandsValid = r.OperandsValid;
  s.SymbolsResolved = r.SymbolsResolved;
  s.MemorySyntaxValid = r.MemorySyntaxValid;
  s.OperandSyntaxValid = r.OperandSyntaxValid;
  s.QuotesClosed = r.QuotesClosed;
  s.ValueInRange = r.ValueInRange;
  s.IncludeFailed = r.IncludeFailed;
  s.SourceFileFound = r.SourceFileFound;
  s.SymbolDuplicated = r.SymbolDuplicated;
  s.CurrentLine = r.CurrentLine;
  s.CurrentFile = r.CurrentFile;
  s.BytesWritten = r.BytesWritten;
  s.LastFileFault = r.LastFileFault;
}

}  // namespace brisel
