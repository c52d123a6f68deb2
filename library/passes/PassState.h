#pragma once
// What the passes work on and report through: the statement list, the include files read, the
// result flags and the errors found. The driver's compile state holds it, with what only the
// driver and the interface know of (the source as it was handed over, the output path).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/common/ErrorCode.h"
#include "library/common/Fault.h"
#include "library/common/TextMap.h"
#include "library/common/TextStore.h"
#include "library/encoder/Encoder.h"
#include "library/passes/EncodingStore.h"

namespace brisel {

// A text of the statement list (a label, a mnemonic, an operand) by its number: each different
// text is kept once, and a statement names its texts by number.
using TextId = std::uint32_t;

// org, rb, include and the empty mnemonic are directives; everything else is code.
enum class StatementKind : std::uint8_t { Org, Rb, Empty, Code };

// A statement names its texts by number (StatementList::Text gives them): its label, and its
// mnemonic and operands by where they start among the list's text numbers. It takes 24 bytes, so
// that the passes, which read the whole list each, read little.
struct Statement {
  // The last encoding made of the statement (0 before pass 2 sizes it): by pass 2 of its sizing
  // text, by pass 4 of the text it wrote (where pass 4 writes values into the sized bytes instead,
  // those go to the program only). When no operand holds a reference, pass 3 leaves the text as
  // pass 2 sized it and pass 4 takes these bytes instead of encoding it again. Kept by the state's
  // Encodings.
  EncodingId Encoded = 0;
  TextId Label = 0;         // a dot-local label is kept joined to its global label
  std::uint32_t Texts = 0;  // the mnemonic's place; see StatementList::SetTexts
  Int16 OperandCount = 0;
  std::uint16_t File = 0;  // which of the list's files: StatementList::FileOf names it
  Int16 Offset = 0;
  Int16 Size = 0;
  Int16 Line = 0;
  StatementKind Kind = StatementKind::Empty;  // of the mnemonic; set by StatementList::Append
  bool LabelIsLocal : 1 = false;
  bool ShortForm : 1 = false;
  // Set once a symbol value written into the statement needed four digits where it was sized with
  // two; the statement is then sized with four-digit placeholders only.
  bool Long : 1 = false;
  bool SizedTextIsFinal : 1 = false;
  // Whether an operand held a symbol reference ("@") when the statement was added; the operands
  // that the passes write later hold none, so a statement without one is passed over quickly.
  bool HasReference : 1 = false;
  // Whether Encoded is the sizing of the statement as it stands; cleared when it is marked long,
  // so that a second pass 2 sizes only what changed.
  bool Sized : 1 = false;
  // Whether every operand with a reference is that reference alone: pass 3 then writes numbers
  // only, each the whole operand, and pass 4 may write them into the sized bytes.
  bool BareReferences : 1 = false;
};
static_assert(sizeof(Statement) == 24);

// Where a statement stands: its line and its file.
struct StatementPlace {
  Int16 Line = 0;
  std::string_view File;
};

// Statements in source order, at most 32767 of them, blank ones included; the blank ones are only
// counted. Keeps the texts that the statements name, and the label index that the passes search:
// the first statement that carries each label.
class StatementList {
 public:
  StatementList() { AddEmptyText(); }

  // The statements stored, which the passes walk.
  Int16 Count() const { return static_cast<Int16>(items_.size()); }
  // Every statement, stored or blank.
  Int16 Counted() const { return counted_; }
  // The blank statements: lines without label, mnemonic or operands (an empty line, a comment),
  // which no pass does anything with. Only their number is kept; the listing finds them in the
  // source again, in the order counted.
  Int16 BlankCount() const { return static_cast<Int16>(counted_ - Count()); }
  // The file of a statement: empty for the main text, else the name of the include file.
  std::string_view FileOf(const Statement& st) const { return files_[st.File]; }
  // The number by which a statement of the file names it; the name must outlive the list.
  // Statements come in runs of one file: the last file named is the one looked for first.
  std::uint16_t FileNumber(std::string_view file) {
    return files_[lastFile_] == file ? lastFile_ : NewFileNumber(file);
  }
  // The place of the last statement, stored or blank, if there is one: a walk over every
  // statement ends there.
  const StatementPlace* Last() const { return counted_ > 0 ? &last_ : nullptr; }
  bool Empty() const { return items_.empty(); }
  Statement& operator[](Int16 i) { return items_[static_cast<std::size_t>(i)]; }
  const Statement& operator[](Int16 i) const { return items_[static_cast<std::size_t>(i)]; }
  std::vector<Statement>& Items() { return items_; }
  const std::vector<Statement>& Items() const { return items_; }

  // The text of a number; 0 is the empty text.
  std::string_view Text(TextId id) const { return texts_[id].Text(); }
  // The number of `text`; a text not seen before is kept, and given the next number. The list
  // keeps its texts together, apart from the source: the passes after the first read them in
  // a few pages, and never the source.
  TextId Intern(std::string_view text) {
    const std::uint64_t hash = HashText(text);
    const TextId found = FindText(text, hash);
    return found != kNoText ? found : NewText(Keep(text), hash);
  }

  // The number of an operand text as it is written for sizing, with placeholders for its
  // references, `shortForm` or not: `render(text, shortForm)` gives the text on its first use.
  // A reference alone is rendered as the placeholder alone, two digits or four.
  template <typename Render>
  TextId SizedOperand(TextId id, bool shortForm, Render&& render) {
    if (!texts_[id].hasReference) return id;
    TextId sized = texts_[id].sized[shortForm];
    if (sized == kNoText) {
      using namespace std::string_view_literals;
      sized = texts_[id].bareReference ? Intern(shortForm ? "00"sv : "0000"sv)
                                       : Intern(render(Text(id), shortForm));
      texts_[id].sized[shortForm] = sized;  // after Intern, which may move the entries
    }
    return sized;
  }

  // The number of a statement's mnemonic.
  TextId MnemonicId(const Statement& st) const { return textIds_[st.Texts]; }
  // Whether a text holds a symbol reference ("@").
  bool HasReference(TextId id) const { return texts_[id].hasReference; }
  // Whether a text holds no blank and no comma, so that a statement text cuts into its operands
  // again.
  bool IsPlain(TextId id) const { return Text(id).find_first_of(", ") == std::string_view::npos; }
  // The numbers of a statement's operands, in order; the passes write other numbers over them.
  std::span<TextId> OperandIds(const Statement& st) {
    return {textIds_.data() + st.Texts + 1, static_cast<std::size_t>(st.OperandCount)};
  }
  std::span<const TextId> OperandIds(const Statement& st) const {
    return {textIds_.data() + st.Texts + 1, static_cast<std::size_t>(st.OperandCount)};
  }
  std::string_view Operand(const Statement& st, std::size_t k) const {
    return Text(textIds_[st.Texts + 1 + k]);
  }
  std::string_view LabelOf(const Statement& st) const { return Text(st.Label); }
  std::string_view MnemonicOf(const Statement& st) const { return Text(MnemonicId(st)); }
  // Gives `st` the mnemonic numbered `mnemonic` and the operands `texts`, numbered by Intern.
  // They are kept in a row: the mnemonic's number, then the operands'. A statement never given
  // texts has the empty mnemonic and no operands.
  template <typename Texts>
  void SetTexts(Statement& st, TextId mnemonic, const Texts& texts) {
    st.Texts = static_cast<std::uint32_t>(textIds_.size());
    st.OperandCount = static_cast<Int16>(std::size(texts));
    textIds_.push_back(mnemonic);
    for (const std::string_view text : texts) textIds_.push_back(Intern(text));
  }

  // Gives `st` the row of texts `texts` of `count` operands, which a statement of an equal body
  // was given: the same numbers in a row of its own, or, with `share`, the row itself. Only a
  // statement without a reference may share: the passes write over the numbers of operands with
  // references only, apart from the widening of pass 2, which writes what each statement of the
  // row would write.
  void TakeTexts(Statement& st, std::uint32_t texts, Int16 count, bool share) {
    st.OperandCount = count;
    if (share) {
      st.Texts = texts;
      return;
    }
    st.Texts = static_cast<std::uint32_t>(textIds_.size());
    for (std::uint32_t k = 0; k <= static_cast<std::uint32_t>(count); ++k) {
      const TextId id = textIds_[texts + k];  // read before the row may move
      textIds_.push_back(id);
    }
  }

  void Clear();
  // Makes room for `count` statements, a text for every four of them and a text number for each.
  // Statements repeat their texts, and those that repeat a statement share its numbers (the
  // benchmark's programs: 0.38 texts and 1.5 numbers a statement); a list that needs more grows.
  // Room reserved and never used is untouched in small pages, but in a huge page it is zeroed
  // all the same, and pushes what follows into the next one. The index is made for half the
  // texts: a program that needs more has it grow once, and the room it leaves serves what the
  // passes make next (made for all of them, the index made a 30,000-line compile touch 30 more
  // pages).
  void Reserve(std::size_t count) {
    items_.reserve(count);
    texts_.reserve(count / 4 + 16);
    textIds_.reserve(count);
    ReserveIndex(texts_.capacity() / 2);
  }
  // What Append sets of a statement from its texts.
  struct TextFacts {
    StatementKind kind : 2 = StatementKind::Empty;
    bool hasReference : 1 = false;
    bool bareReferences : 1 = false;
  };
  static TextFacts FactsOf(const Statement& st) {
    TextFacts facts;
    facts.kind = st.Kind;
    facts.hasReference = st.HasReference;
    facts.bareReferences = st.BareReferences;
    return facts;
  }
  // Appends, unless an earlier statement carries the same label (then false); faults when the list
  // already counts 32767 statements. Sets the appended statement's Kind, HasReference and
  // BareReferences.
  bool Append(const Statement& statement);
  // The same for a statement whose texts are those of one appended before, whose facts they
  // were.
  bool Append(const Statement& statement, TextFacts facts);
  // Counts a blank statement; faults as Append does at the limit. Most lines are blank: it is
  // made inline.
  void CountBlank(Int16 line, std::string_view file) {
    if (counted_ == INT16_MAX) [[unlikely]]
      CheckRoom();
    ++counted_;
    last_ = {line, file};
  }
  // Index of the first statement whose label is `label`, or -1.
  int FindLabel(std::string_view label) const;

  // Room that lives until the next Clear, for the statements' texts.
  std::string_view Keep(std::string_view text) { return store_.Keep(text); }

 private:
  static constexpr TextId kNoText = ~TextId{0};
  // 24 bytes at most: every pass reads the entries of the texts it meets. A text is shorter than
  // the largest file read.
  struct TextEntry {
    const char* data = "";
    std::uint32_t size = 0;
    std::array<TextId, 2> sized{kNoText, kNoText};  // SizedOperand's, long and short
    std::int16_t labelOf = -1;                 // the first statement that carries it as its label
    StatementKind kind = StatementKind::Code;  // of a statement with it as its mnemonic
    bool hasReference : 1 = false;
    bool bareReference : 1 = false;  // a reference and nothing else ("@name")

    std::string_view Text() const { return {data, size}; }
  };
  static_assert(sizeof(TextEntry) <= 24);
  // The index of the texts, in open addressing: a slot holds the low half of its text's hash and
  // the text's number plus one (0 for a free slot), so that it takes 8 bytes; the text is its
  // entry's.
  struct IndexSlot {
    std::uint32_t hash = 0;
    std::uint32_t numberPlusOne = 0;
  };

  TextId FindText(std::string_view text, std::uint64_t hash) const {
    const auto h = static_cast<std::uint32_t>(hash);
    for (std::size_t i = h & indexMask_;; i = (i + 1) & indexMask_) {
      const IndexSlot slot = index_[i];
      if (slot.numberPlusOne == 0) return kNoText;
      if (slot.hash == h && SameText(texts_[slot.numberPlusOne - 1].Text(), text))
        return slot.numberPlusOne - 1;
    }
  }
  void IndexText(TextId id, std::uint64_t hash);
  // Makes the index large enough for `texts` texts, so that it need not grow while they come
  // (every growth places all texts again).
  void ReserveIndex(std::size_t texts);
  void Reindex(std::size_t slots);
  void PlaceInIndex(IndexSlot slot);

  void CheckRoom() const;  // faults when 32767 statements are counted
  std::uint16_t NewFileNumber(std::string_view file);
  TextId NewText(std::string_view text, std::uint64_t hash);
  // Number 0: a statement's label when it has none, its mnemonic when it is blank.
  void AddEmptyText() {
    TextEntry& empty = texts_.emplace_back();
    empty.kind = StatementKind::Empty;
    const auto hash = static_cast<std::uint32_t>(HashText({}));
    index_[hash & indexMask_] = {hash, 1};  // the index is empty: the slot is free
  }

  std::vector<Statement> items_;
  std::vector<std::string_view> files_{std::string_view()};  // the main text first
  std::uint16_t lastFile_ = 0;
  Int16 counted_ = 0;
  StatementPlace last_;
  std::vector<TextEntry> texts_;
  std::vector<IndexSlot> index_ = std::vector<IndexSlot>(1024);
  std::size_t indexMask_ = 1023;
  std::vector<TextId> textIds_{0};  // of the statements; the first is that of no texts
  TextStore store_;
};

// What the system said of the file that ended a pass with a fault, for a front end that can show
// more than the result code.
struct FileFault {
  std::string Text;  // "cannot write out.com: No space left on device"; empty when there was none
  bool Writing = false;
};

// What an error of the source is about, so that a front end can point at it in its line.
enum class ErrorPiece : std::uint8_t {
  Line,      // the statement as a whole
  Label,     // the label; Detail is its full name
  Mnemonic,  // the mnemonic
  Operands,  // the operand text
  Operand,   // one operand; Detail is its text as the statement holds it
  Text,      // Detail as written in the line (a reference "@name")
  Fault,     // the operand text; Detail is what the system said
};

// One error found in the source, at a statement's line.
struct RecordedError {
  ErrorCode Code = ErrorCode::Success;
  Int16 Line = 0;
  std::string File;  // as CurrentFile names it: "" for the main text
  ErrorPiece Piece = ErrorPiece::Line;
  std::u16string Detail;
  std::string Text;  // the detail as the source's bytes write it (none for what the system said)
  // Found in a statement's sizing text, with placeholders for its values: what pass 4 finds in
  // the text it writes takes its place.
  bool Provisional = false;
};

// The library's result as it stood where today's compile stops: the passes after that point go
// on only to record errors, and the result is put back as it was when they end.
struct SettledResult {
  bool InstructionKnown, OperandsValid, SymbolsResolved, MemorySyntaxValid, OperandSyntaxValid;
  bool QuotesClosed, ValueInRange, IncludeFailed, SourceFileFound, SymbolDuplicated;
  Int16 CurrentLine = 0;
  std::string CurrentFile;
  Int16 BytesWritten = 0;
  FileFault LastFileFault;
  std::optional<FaultKind> Fault;  // the fault that ended the compile, if one did
};

// A value that pass 3 gave by number to an operand that is a whole reference ("@name"), the
// address of a memory operand ("w[@name]") or its displacement ("b[bx+@name]", "b[bx+@a+05]"),
// for pass 4 to write (see ReferencePlan::byValue).
struct GivenValue {
  Int16 statement;
  std::uint16_t operand;
  Int16 value;
  char address;     // the size letter of "w[@name]"; 0 for the others
  bool inBrackets;  // of "b[bx+@name]" and "b[bx+@a+05]" (see ReferencePlan::inBrackets)
};

// The program as pass 4 gathers it, every statement's bytes in order. Its room is taken at once,
// for the largest program and the most one statement holds past it; what a small program leaves
// of it is never touched.
struct ProgramBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;

  std::span<const std::uint8_t> View() const { return {data.get(), size}; }
};

struct PassState {
  bool SourceEscaped = false;  // the main text holds escaped characters
  StatementList Statements;
  Int16 CurrentLine = 0;
  std::string CurrentFile;  // the include operand of the current statement's file, as written
  std::string LastGlobalLabel;
  Int16 LocationCounter = 0;
  Int16 BytesWritten = 0;
  // The path that each include operand, and each include file name, was resolved to, so that a
  // front end can name the file of a failing line.
  std::unordered_map<std::string, std::u16string> IncludePaths;
  // Where include files are looked for after the current directory, in order: the command's
  // source folder and -I folders. The library looks in the current directory only.
  std::vector<std::u16string> IncludeFolders;
  // The include files that pass 1 read, in order, and the bytes of each as it read them, lone CRs
  // made LFs (for the listing and messages, which show what was compiled: both end a line).
  std::vector<std::u16string> IncludesRead;
  std::vector<std::string> IncludeTexts;
  // Encodings already made during this compile; the statements name them.
  EncodingStore Encodings;
  // The values that pass 3 gave by number, in the order of their statements.
  std::vector<GivenValue> GivenValues;
  // What pass 4 gathered: the listing of a compile that succeeded reads the bytes from it.
  ProgramBytes Program;
  FileFault LastFileFault;

  bool InstructionKnown = false;
  bool OperandsValid = false;
  bool SymbolsResolved = false;
  bool MemorySyntaxValid = false;
  bool OperandSyntaxValid = false;
  bool QuotesClosed = false;
  bool ValueInRange = false;
  bool IncludeFailed = false;
  bool SourceFileFound = false;
  bool SymbolDuplicated = false;

  // Every error found, in the order found; a front end sorts and words them.
  std::vector<RecordedError> Errors;
  std::unordered_set<std::string> ErrorKeys;  // of the errors recorded, so none is repeated
  // Set once the compile has its result; see SettledResult.
  std::optional<SettledResult> Settled;
};

// Sets InstructionKnown, OperandsValid, MemorySyntaxValid and OperandSyntaxValid as an encoding
// left them (the passes do it for every statement).
inline void ApplyFlags(PassState& state, const Encoding& e) {
  state.InstructionKnown = e.InstructionKnown;
  state.OperandsValid = e.OperandsValid;
  state.MemorySyntaxValid = e.MemorySyntaxValid;
  state.OperandSyntaxValid = e.OperandSyntaxValid;
}

// The include file that pass 1 read and that `path` names too, however it is spelt, or null. An
// output must never replace or remove one.
const std::u16string* FindIncludeRead(const PassState& state, std::u16string_view path);

// The code of the first failing flag, tested in the fixed order; 0 when none fails.
ErrorCode ChooseErrorCode(const PassState& state);

// Records an error at the current statement (an error already recorded there is not repeated);
// `detail` is source text, `systemDetail` what the system said.
void RecordError(PassState& state, ErrorCode code, ErrorPiece piece, std::string_view detail = {},
                 bool provisional = false);
void RecordError(PassState& state, ErrorCode code, ErrorPiece piece,
                 std::u16string_view systemDetail);

// The characters of source text from the current file (the main text's may be escaped).
std::u16string SourceCharacters(const PassState& state, std::string_view text);

// The bytes that the main text would write for `text` (an include file's name, say).
std::string MainTextBytes(const PassState& state, std::u16string_view text);

// The name of a file of the compile as a result shows it: "" for the main text.
std::u16string FileCharacters(const PassState& state, std::string_view file);

// Keeps the result as it stands, unless it is kept already; RestoreSettled puts it back.
void Settle(PassState& state);
// Records a fault at the current statement (unless it is the output's, which belongs to no line)
// and keeps the result as that fault leaves it, unless it is kept already. A pass calls it where
// the fault ends one statement only, and goes on.
void SettleFault(PassState& state, FaultKind kind);
void RestoreSettled(PassState& state);

}  // namespace brisel
