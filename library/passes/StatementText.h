#pragma once
// What passes 2 to 4 share: the kinds of statement and the statement text.
#include <string>

#include "library/common/TextBuffer.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/HexConvert.h"
#include "library/encoder/OperandFields.h"
#include "library/passes/PassState.h"

namespace brisel {

enum class StatementKind { Org, Rb, Empty, Code };

// org, rb, include and the empty mnemonic are directives; everything else is code.
inline StatementKind KindOf(const Statement& st) {
  using namespace std::string_view_literals;
  const std::string_view m = st.Mnemonic;
  switch (m.size()) {  // by length first: most statements are code, and rarely of these lengths
    case 0:
      return StatementKind::Empty;
    case 2:
      return m == "rb"sv ? StatementKind::Rb : StatementKind::Code;
    case 3:
      return m == "org"sv ? StatementKind::Org : StatementKind::Code;
    case 7:
      return m == "include"sv ? StatementKind::Empty : StatementKind::Code;
    default:
      return StatementKind::Code;
  }
}

// Makes the statement the one that a failure is reported at.
inline void SetCurrentPlace(PassState& s, Int16 line, std::string_view file) {
  s.CurrentLine = line;
  if (s.CurrentFile != file) s.CurrentFile = file;  // most statements share the file
}
inline void SetCurrentStatement(PassState& s, const Statement& st) {
  SetCurrentPlace(s, st.Line, s.Statements.FileOf(st));
}

// After a walk over every statement the last one is current, blank or not: the place at which
// a failure found afterwards (an output that cannot be written, say) is reported.
inline void SetCurrentToLast(PassState& s) {
  if (const StatementPlace* last = s.Statements.Last()) SetCurrentPlace(s, last->Line, last->File);
}

// The mnemonic, one blank before the first operand, commas between the others, written into
// `text`; `render` appends each operand to the text.
template <typename Text, typename Render>
void BuildStatementText(const Statement& st, Text& text, Render&& render) {
  text.assign(st.Mnemonic);
  for (std::size_t k = 0; k < st.Operands.size(); ++k) {
    text.push_back(k == 0 ? ' ' : ',');
    render(st.Operands[k], text);
  }
}

// The statement's text as it stands.
template <typename Text>
void StatementText(const Statement& st, Text& text) {
  BuildStatementText(st, text, [](std::string_view op, Text& out) { out += op; });
}

inline std::string StatementText(const Statement& st) {
  std::string text;
  StatementText(st, text);
  return text;
}

// The text that sizes a statement: every symbol reference becomes a placeholder, two digits when
// `shortForm` is set (four directly after "["), else four.
template <typename Text>
void SizingText(const Statement& st, bool shortForm, Text& text) {
  if (!st.HasReference) return StatementText(st, text);  // most statements: the text as it is
  BuildStatementText(st, text, [shortForm](std::string_view op, Text& out) {
    AppendRenderedOperand(out, op, 0, shortForm);  // an operand without a reference as it is
  });
}

inline std::string SizingText(const Statement& st, bool shortForm) {
  std::string text;
  SizingText(st, shortForm, text);
  return text;
}

// The code that an encoding's flags give, in the order the result tests them; `inRange` false
// stands for a value out of range.
inline ErrorCode EncodingError(const Encoding& e, bool inRange = true) {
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
  for (const std::string_view op : st.Operands) {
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

// The encoding of a statement text, made once per compile.
inline const Encoding& EncodeOnce(PassState& s, std::string_view text) {
  return s.Encodings.EncodeOnce(text);
}

}  // namespace brisel
