#pragma once
// What passes 2 to 4 share: the statement's place, texts and errors, and its encodings by shape.
#include <algorithm>
#include <string>
#include <vector>

#include "library/common/TextBuffer.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/HexConvert.h"
#include "library/encoder/OperandFields.h"
#include "library/passes/PassState.h"

namespace brisel {

// Makes the statement the one that a failure is reported at. Every pass does it for every
// statement, and most statements share the file: the file's name is compared in place, and only
// a change goes through the string's assignment.
[[gnu::noinline]] inline void SetCurrentFile(PassState& s, std::string_view file) {
  s.CurrentFile = file;
}
inline void SetCurrentPlace(PassState& s, Int16 line, std::string_view file) {
  s.CurrentLine = line;
  if (s.CurrentFile.size() != file.size() ||
      !SameBytes(s.CurrentFile.data(), file.data(), file.size())) [[unlikely]]
    SetCurrentFile(s, file);
}
inline void SetCurrentStatement(PassState& s, const Statement& st) {
  // Most statements are the main text's (file 0, named ""), and so was the one before.
  if (st.File == 0 && s.CurrentFile.empty()) [[likely]] {
    s.CurrentLine = st.Line;
    return;
  }
  SetCurrentPlace(s, st.Line, s.Statements.FileOf(st));
}

// After a walk over every statement the last one is current, blank or not: the place at which
// a failure found afterwards (an output that cannot be written, say) is reported.
inline void SetCurrentToLast(PassState& s) {
  if (const StatementPlace* last = s.Statements.Last()) SetCurrentPlace(s, last->Line, last->File);
}

// The text of a statement of the mnemonic and operands: the mnemonic, one blank before the first
// operand, commas between the others.
template <typename Text>
void StatementText(const StatementList& list, TextId mnemonic, std::span<const TextId> operands,
                   Text& text) {
  text.assign(list.Text(mnemonic));
  for (std::size_t k = 0; k < operands.size(); ++k) {
    text.push_back(k == 0 ? ' ' : ',');
    text.append(list.Text(operands[k]));
  }
}

// The statement's text as it stands.
template <typename Text>
void StatementText(const StatementList& list, const Statement& st, Text& text) {
  StatementText(list, list.MnemonicId(st), list.OperandIds(st), text);
}

// The code that an encoding's flags give, in the order the result tests them; `inRange` false
// stands for a value out of range.
inline ErrorCode EncodingError(const Encoding& e, bool inRange = true) {
  if (e.Succeeded() && inRange) [[likely]]
    return ErrorCode::Success;
  if (!e.InstructionKnown) return ErrorCode::UnknownInstruction;
  if (!inRange) return ErrorCode::ValueOutOfRange;
  if (!e.OperandsValid) return ErrorCode::BadOperands;
  if (!e.MemorySyntaxValid) return ErrorCode::BadMemorySyntax;
  if (!e.OperandSyntaxValid) return ErrorCode::BadOperandSyntax;
  return ErrorCode::Success;
}

// Records `code` at the statement (nothing for success), pointing at what it is about: the
// mnemonic, the malformed memory operand, the operand without a class, or the operands.
// `provisional` for what the sizing text gives.
inline void RecordStatementError(PassState& s, const Statement& st, ErrorCode code,
                                 bool provisional = false) {
  if (code == ErrorCode::Success) return;
  if (code == ErrorCode::UnknownInstruction)
    return RecordError(s, code, ErrorPiece::Mnemonic, {}, provisional);
  for (const TextId id : s.Statements.OperandIds(st)) {
    const std::string_view op = s.Statements.Text(id);
    bool valid = true;
    if (code == ErrorCode::BadMemorySyntax && ClassOf(op) != OperandClass::M8 &&
        ClassOf(op) != OperandClass::M16) {
      continue;
    }
    if (code == ErrorCode::BadMemorySyntax) (void)MemoryField(op, valid);
    if (code == ErrorCode::BadOperandSyntax) valid = ClassOf(op) != OperandClass::None;
    if (!valid && (code == ErrorCode::BadMemorySyntax || code == ErrorCode::BadOperandSyntax))
      return RecordError(s, code, ErrorPiece::Operand, op, provisional);
  }
  RecordError(s, code, ErrorPiece::Operands, {}, provisional);
}

// Where a pass builds the shapes and texts of its statements, again and again.
struct ShapeRoom {
  std::vector<TextId> ids;  // the sized operands of a statement beyond a shape's
  TextBuffer text;
};

// The encoding of the text that sizes the statement: the statement's text with every symbol
// reference a placeholder, two digits when `shortForm` is set (four directly after "["), else
// four. It is found by the statement's shape: on a shape's first use the text is built, and
// encoded once per compile. A statement of more operands than a shape holds (which no form takes)
// is found by its text.
inline EncodingId EncodeSizingText(PassState& s, const Statement& st, bool shortForm,
                                   ShapeRoom& room) {
  StatementList& list = s.Statements;
  const std::span<const TextId> operands = list.OperandIds(st);
  const auto render = [&room](std::string_view op, bool shortPlaceholders) {
    room.text.clear();
    AppendRenderedOperand(room.text, op, 0, shortPlaceholders);
    return room.text.View();
  };
  if (operands.size() > Shape::kOperands) {
    room.ids.clear();
    for (const TextId op : operands) room.ids.push_back(list.SizedOperand(op, shortForm, render));
    StatementText(list, list.MnemonicId(st), room.ids, room.text);
    return s.Encodings.EncodeOnce(room.text.View());
  }
  // Without a reference no operand has a placeholder: the shape is the statement's own numbers,
  // found without reading an operand's entry.
  const auto sized = [&](std::size_t k) -> TextId {
    if (k >= operands.size()) return 0;
    return st.HasReference ? list.SizedOperand(operands[k], shortForm, render) : operands[k];
  };
  const Shape shape =
      Shape::Of(list.MnemonicId(st), {sized(0), sized(1), sized(2)}, operands.size());
  if (const EncodingId* found = s.Encodings.FindShape(shape)) return *found;
  // The numbers are read back from the shape on this rare path. Kept in an array of their own for
  // the text (a span, so in memory) and the shape made from that array, the common path measured
  // 0.06 M instructions more and about 1% slower at 30,000 lines.
  const std::array<TextId, Shape::kOperands> ids = {shape.Operand(0), shape.Operand(1),
                                                    shape.Operand(2)};
  StatementText(list, shape.Mnemonic(), std::span<const TextId>(ids).first(operands.size()),
                room.text);
  const EncodingId id = s.Encodings.EncodeNew(room.text.View());
  s.Encodings.AddShape(shape, id);
  return id;
}

}  // namespace brisel
