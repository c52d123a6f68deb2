/*
 * Keeps a program's statements and the texts they name by number, and the errors and result flags
 * that the passes leave behind. A new text gets the next number, its facts are worked out once,
 * and a hash index of numbers finds it again; appending a statement then reads those facts instead
 * of the characters. Errors are recorded once per place, code and detail, while the flags are
 * boiled down to one error code. The flags can also be settled once and put back later, whatever
 * ran in between.
 */
#include "library/passes/PassState.h"

#include <algorithm>
#include <bit>

#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace brisel {

void StatementList::Clear() {
  items_.clear();
  files_.resize(1);
  lastFile_ = 0;
  counted_ = 0;
  last_ = {};
  texts_.clear();
  // The slots are emptied but their number stays, so the next program starts with an index already
  // grown.
  std::fill(index_.begin(), index_.end(), IndexSlot{});
  textIds_.assign(1, 0);
  store_.Clear();
  AddEmptyText();
}

// Called before a statement is added: the 32767th still fits, the next one throws. The limit also
// keeps statement indexes within the 16 bits of labelOf.
void StatementList::CheckRoom() const {
  if (counted_ == INT16_MAX) throw Fault(FaultKind::Limit, "more than 32767 statements");
}

// Derives the facts from the texts: the kind from the mnemonic, the rest from the operands.
// References count as bare only if there is at least one and none is compound: "@a" with "5" is
// bare, "@a" with "@b+1" is not.
bool StatementList::Append(const Statement& statement) {
  const std::span<const TextId> operands = OperandIds(statement);
  TextFacts facts;
  facts.kind = texts_[MnemonicId(statement)].kind;
  facts.hasReference = std::any_of(operands.begin(), operands.end(),
                                   [this](TextId id) { return texts_[id].hasReference; });
  facts.bareReferences =
      facts.hasReference && std::all_of(operands.begin(), operands.end(), [this](TextId id) {
        return !texts_[id].hasReference || texts_[id].bareReference;
      });
  return Append(statement, facts);
}

// Returns false for a label that an earlier statement has; the list and the count are then
// unchanged, and the first statement keeps the label. A negative labelOf means that the text
// labels nothing yet.
bool StatementList::Append(const Statement& statement, TextFacts facts) {
  CheckRoom();
  const auto index = static_cast<int>(items_.size());
  if (statement.Label != 0) {
    std::int16_t& first = texts_[statement.Label].labelOf;
    if (first >= 0) return false;
    first = static_cast<std::int16_t>(index);
  }
  ++counted_;
  last_ = {statement.Line, FileOf(statement)};
  Statement& added = items_.emplace_back(statement);
  added.Kind = facts.kind;
  added.HasReference = facts.hasReference;
  added.BareReferences = facts.bareReferences;
  return true;
}

// Does not look for the text first and does not copy it: the entry points at the characters passed
// in, which must outlive it.
TextId StatementList::NewText(std::string_view text, std::uint64_t hash) {
  using namespace std::string_view_literals;
  const auto id = static_cast<TextId>(texts_.size());
  TextEntry& entry = texts_.emplace_back();
  entry.data = text.data();
  entry.size = static_cast<std::uint32_t>(text.size());
  entry.hasReference = std::find(text.begin(), text.end(), '@') != text.end();
  // "@a" is bare; "@a+1" and "[@a]" are not. front() is reached only after an '@' was found, so
  // not for an empty text.
  entry.bareReference = entry.hasReference && text.front() == '@' &&
                        text.find_first_of("[+]") == std::string_view::npos;
  // What a statement with the text as its mnemonic is: org, rb and include are directives.
  switch (text.size()) {
    case 2:
      if (text == "rb"sv) entry.kind = StatementKind::Rb;
      break;
    case 3:
      if (text == "org"sv) entry.kind = StatementKind::Org;
      break;
    case 7:
      if (text == "include"sv) entry.kind = StatementKind::Empty;
      break;
    default:
      break;
  }
  IndexText(id, hash);
  return id;
}

std::uint16_t StatementList::NewFileNumber(std::string_view file) {
  // Only a file with statements is given a number, and there are at most 32767 of them.
  const auto found = std::find(files_.begin(), files_.end(), file);
  // Taken before push_back, which may move the list: for a file not found this is the old size,
  // the very place the new entry gets.
  lastFile_ = static_cast<std::uint16_t>(found - files_.begin());
  if (found == files_.end()) files_.push_back(file);
  return lastFile_;
}

// Gives -1 both for a text never seen and for one that is known but labels no statement.
int StatementList::FindLabel(std::string_view label) const {
  const TextId found = FindText(label, HashText(label));
  return found != kNoText ? texts_[found].labelOf : -1;
}

void StatementList::IndexText(TextId id, std::uint64_t hash) {
  // At most half the slots are used, so that a search mostly ends at its first slot.
  if (2 * (texts_.size() + 1) > index_.size()) Reindex(2 * index_.size());
  // The number is stored plus one, since zero marks an empty slot.
  PlaceInIndex({static_cast<std::uint32_t>(hash), id + 1});
}

void StatementList::ReserveIndex(std::size_t texts) {
  // For 100 texts, 2 * 101 = 202 gives 256 slots, so IndexText need not grow the index on the way
  // there.
  const std::size_t slots = std::bit_ceil(2 * (texts + 1));
  if (slots > index_.size()) Reindex(slots);
}

// `slots` must be a power of two, for the mask to reach every slot, and exceed the entries held,
// for a search to end. The slots carry their hashes, so no text is hashed again.
void StatementList::Reindex(std::size_t slots) {
  std::vector<IndexSlot> old = std::move(index_);
  index_.assign(slots, IndexSlot{});
  indexMask_ = index_.size() - 1;
  for (const IndexSlot slot : old) {
    if (slot.numberPlusOne != 0) PlaceInIndex(slot);
  }
}

void StatementList::PlaceInIndex(IndexSlot slot) {
  // With 8 slots, hash 15 starts at slot 7; if that is taken, the search wraps round to slot 0.
  std::size_t i = slot.hash & indexMask_;
  while (index_[i].numberPlusOne != 0) i = (i + 1) & indexMask_;
  index_[i] = slot;
}

// Paths are compared as files, not by spelling. The result points into state.IncludesRead.
const std::u16string* FindIncludeRead(const PassState& state, std::u16string_view path) {
  const auto found = std::find_if(
      state.IncludesRead.begin(), state.IncludesRead.end(),
      [path](const std::u16string& include) { return platform::IsSameFile(include, path); });
  return found == state.IncludesRead.end() ? nullptr : &*found;
}

// The first failed test wins: with both OperandsValid and SymbolsResolved false, the code is
// BadOperands.
ErrorCode ChooseErrorCode(const PassState& s) {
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

namespace {

// Keeps the error unless one of its code with the same detail is recorded at the statement.
void Keep(PassState& s, ErrorCode code, ErrorPiece piece, std::string_view keyDetail,
          std::u16string detail, std::string_view text, bool provisional) {
  // Passes 2 and 3 run more than once and meet the same errors again.
  std::string key = s.CurrentFile;
  const auto line = static_cast<std::uint16_t>(s.CurrentLine);
  key += {'\0', static_cast<char>(line >> 8), static_cast<char>(line & 0xFF),
          static_cast<char>(CodeNumber(code))};
  key += keyDetail;
  // A repeat is dropped whole, so the first record's provisional flag stands.
  if (!s.ErrorKeys.insert(std::move(key)).second) return;
  s.Errors.push_back({code, s.CurrentLine, s.CurrentFile, piece, std::move(detail),
                      std::string(text), provisional});
}

}  // namespace

void RecordError(PassState& s, ErrorCode code, ErrorPiece piece, std::string_view detail,
                 bool provisional) {
  Keep(s, code, piece, detail, SourceCharacters(s, detail), detail, provisional);
}

// The detail is already characters, so its UTF-8 form serves the key and no source text is kept.
void RecordError(PassState& s, ErrorCode code, ErrorPiece piece, std::u16string_view systemDetail) {
  Keep(s, code, piece, platform::ToUtf8(systemDetail), std::u16string(systemDetail), {}, false);
}

// Bytes count as escaped only while CurrentFile is empty; inside a named file they are read
// plainly even if SourceEscaped is set.
std::u16string SourceCharacters(const PassState& s, std::string_view text) {
  return platform::DecodeSourceBytes(text, s.CurrentFile.empty() && s.SourceEscaped);
}

std::string MainTextBytes(const PassState& s, std::u16string_view text) {
  if (s.SourceEscaped) {
    bool escaped = false;
    return platform::EncodeSourceText(text, escaped);
  }
  // The characters come from the main text's bytes, each of which has its character.
  std::string bytes;
  bytes.reserve(text.size());
  // A character without a code in the code page becomes '?'.
  for (const char16_t c : text) bytes += static_cast<char>(platform::CharTo1251(c).value_or('?'));
  return bytes;
}

std::u16string FileCharacters(const PassState& s, std::string_view file) {
  return platform::DecodeSourceBytes(file, s.SourceEscaped);
}

// Only the first call takes the snapshot; later ones leave it alone. The values must stay in the
// order of SettledResult's fields, the last being Fault.
void Settle(PassState& s) {
  if (s.Settled) return;
  s.Settled = SettledResult{s.InstructionKnown,  s.OperandsValid,      s.SymbolsResolved,
                            s.MemorySyntaxValid, s.OperandSyntaxValid, s.QuotesClosed,
                            s.ValueInRange,      s.IncludeFailed,      s.SourceFileFound,
                            s.SymbolDuplicated,  s.CurrentLine,        s.CurrentFile,
                            s.BytesWritten,      s.LastFileFault,      std::nullopt};
}

// The error is recorded even when a result is already settled, unless the fault came from writing;
// the fault kind is noted only if this call does the settling.
void SettleFault(PassState& s, FaultKind kind) {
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

// Puts back the flags, place and byte count of the snapshot. Recorded errors stay, and so does the
// snapshot itself.
void RestoreSettled(PassState& s) {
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
