// Pass 4: assembling and writing the output.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "library/common/SourceHelpers.h"
#include "library/common/TextStore.h"
#include "library/encoder/Encoder.h"
#include "library/passes/PassState.h"
#include "library/passes/Passes.h"
#include "library/passes/ResolveSymbols.h"
#include "library/passes/StatementText.h"
#include "platform/files/FileSystem.h"
#include "platform/files/OutputFile.h"

namespace brisel {
namespace {

// The encoding of the statement as pass 3 wrote it, when pass 3 wrote only numbers, each as a
// whole operand (or a direct address) and with as many digits as its placeholder: the sized bytes
// with those values written in. `given` is the value given to one of its operands by number, if
// there is one. None where the text has to be encoded. Such encodings are not kept: the
// statement's bytes go into the program, where the listing finds them, and a store of them
// would take a slot for nearly every statement given a value.
std::optional<Encoding> WriteValues(PassState& s, const Statement& st, const GivenValue* given,
                                    TextBuffer& written) {
  const StatementList& list = s.Statements;
  const std::span<const TextId> operands = list.OperandIds(st);
  if ((!st.BareReferences && given == nullptr) || operands.size() > Shape::kOperands)
    return std::nullopt;
  written.clear();
  if (given) AppendGivenOperand(written, list.Text(operands[given->operand]), *given, st.ShortForm);
  // The text as it would be written, in pieces: each operand must be one of its pieces again, and
  // the text as long as the sized one (so that each number has its placeholder's digits).
  std::array<std::string_view, Shape::kOperands> texts;
  std::size_t length = list.MnemonicOf(st).size() + operands.size();
  for (std::size_t k = 0; k < operands.size(); ++k) {
    if (given && k == given->operand) {
      texts[k] = written.View();
    } else {
      if (!list.IsPlain(operands[k])) return std::nullopt;
      texts[k] = list.Text(operands[k]);
    }
    length += texts[k].size();
  }
  if (length != s.Encodings.TextLength(st.Encoded)) return std::nullopt;
  const std::span<const std::string_view> pieces(texts.data(), operands.size());
  const ValueFields* fields = s.Encodings.ValueFieldsOf(st.Encoded, pieces);
  if (fields == nullptr) return std::nullopt;
  return PatchValueFields(s.Encodings[st.Encoded], *fields, pieces);
}

// Encodes the statement's text as pass 3 left it. Texts with their values written in repeat too
// (a backward jump over the same few statements, the same variable read again), so they go through
// the same store of encodings; they are found by text, not by shape, as the values written seldom
// repeat in the same operands.
EncodingId EncodeWrittenText(PassState& s, const Statement& st, TextBuffer& text) {
  StatementText(s.Statements, st, text);
  // Values written with as many digits as their placeholders leave the sized text's shape: a
  // text not seen before needs no search for its form.
  const Encoding& sized = s.Encodings[st.Encoded];
  if (sized.Form != nullptr && text.View().size() == s.Encodings.TextLength(st.Encoded)) {
    return s.Encodings.EncodeOnce(text,
                                  [&](std::string_view t) { return EncodeSameShape(sized, t); });
  }
  return s.Encodings.EncodeOnce(text);
}

// Writes the value that pass 3 gave by number into its operand's text, as pass 3 writes the
// others' values.
void WriteGivenValue(PassState& s, const Statement& st, const GivenValue* given,
                     TextBuffer& written) {
  if (given == nullptr) return;
  TextId& id = s.Statements.OperandIds(st)[given->operand];
  written.clear();
  AppendGivenOperand(written, s.Statements.Text(id), *given, st.ShortForm);
  id = s.Statements.Intern(written);
}

// The encoding of the statement as pass 3 left it: the sizing encoding when that text is final,
// else the sized bytes with the values written in where it can be, else the text's. A value given
// by number goes into the text where the text is encoded or names what failed.
// `text` and `operand` are room for a statement text and an operand text.
Encoding EncodeFinalText(PassState& s, Statement& st, TextBuffer& text, TextBuffer& operand,
                         const GivenValue* given) {
  std::optional<Encoding> written;
  if (!st.SizedTextIsFinal) {
    written = WriteValues(s, st, given, operand);
    if (!written) {
      WriteGivenValue(s, st, given, operand);
      st.Encoded = EncodeWrittenText(s, st, text);
    } else if (EncodingError(*written) != ErrorCode::Success) {
      WriteGivenValue(s, st, given, operand);
    }
  }
  const Encoding& e = written ? *written : s.Encodings[st.Encoded];
  // These have only the 8-bit displacement form: whatever made the text fail, it is reported as a
  // value out of range.
  const bool inRange = e.Matched || !IsLoopFamily(s.Statements.MnemonicOf(st));
  if (!inRange) s.ValueInRange = false;
  ApplyFlags(s, e);
  RecordStatementError(s, st, EncodingError(e, inRange));
  return e;
}

}  // namespace

void WriteOutput(PassState& s, const std::u16string& outputPath) {
  // An include file is read whole before this, so that writing over it would go unnoticed, and
  // lose it.
  if (!s.Settled && FindIncludeRead(s, outputPath)) {
    throw platform::FileError("the output names an include file",
                              platform::FileError::Action::Write);
  }
  s.ValueInRange = true;
  // The program is at most 32767 bytes: it is gathered whole and written at once, so that the path
  // holds either all of it or nothing of this compile. A statement's bytes are copied whole, into
  // the room for the most a statement holds past the program's end.
  s.Program = {FreshArray<std::uint8_t>(INT16_MAX + EncodedBytes::kCapacity), 0};
  std::uint8_t* const out = s.Program.data.get();
  std::size_t& written = s.Program.size;

  // An rb writes its zeros only when code follows it somewhere.
  const Int16 count = s.Statements.Count();
  Int16 lastCode = count - 1;  // found from the end: programs mostly end in code
  while (lastCode >= 0 && s.Statements[lastCode].Kind != StatementKind::Code) --lastCode;

  TextBuffer text;
  TextBuffer operand;
  auto given = s.GivenValues.cbegin();
  for (Int16 i = 0; i < count; ++i) {
    Statement& st = s.Statements[i];
    SetCurrentStatement(s, st);
    const StatementKind kind = st.Kind;
    if (kind == StatementKind::Code) {
      // Only a statement whose sized text is not final has values to write.
      const GivenValue* value = nullptr;
      if (!st.SizedTextIsFinal) {
        while (given != s.GivenValues.cend() && given->statement < i) ++given;
        if (given != s.GivenValues.cend() && given->statement == i) value = &*given;
      }
      const Encoding encoding = EncodeFinalText(s, st, text, operand, value);
      const EncodedBytes& bytes = encoding.Bytes;
      // After a failure nothing is written (the driver takes away what stood at the path); the
      // rest of the pass only looks for more errors. The state's flags are the encoding's.
      if (!encoding.Succeeded()) {
        Settle(s);
        continue;
      }
      // Every label after this statement was placed with its size: bytes of another length would
      // move them all.
      if (static_cast<long long>(bytes.Size()) != st.Size) {
        s.ValueInRange = false;
        RecordError(s, ErrorCode::ValueOutOfRange, ErrorPiece::Operands);
        Settle(s);
        continue;
      }
      s.BytesWritten = Add16(s.BytesWritten, static_cast<Int16>(bytes.Size()));
      bytes.CopyWhole(out + written);
      written += bytes.Size();
    } else if (kind == StatementKind::Rb && i < lastCode && st.Size > 0) {
      s.BytesWritten = Add16(s.BytesWritten, st.Size);
      std::memset(out + written, 0, static_cast<std::size_t>(st.Size));
      written += static_cast<std::size_t>(st.Size);
    }
  }
  if (s.Settled) return;
  SetCurrentToLast(s);
  platform::WriteWholeFile(outputPath, s.Program.View());
}

}  // namespace brisel
