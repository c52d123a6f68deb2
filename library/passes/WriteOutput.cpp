// Pass 4: assembling and writing the output.
#include <vector>

#include "library/common/SourceHelpers.h"
#include "library/encoder/Encoder.h"
#include "library/passes/PassState.h"
#include "library/passes/Passes.h"
#include "library/passes/StatementText.h"
#include "platform/files/FileSystem.h"
#include "platform/files/OutputFile.h"

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling
namespace {

bool IsLoopFamily(std::string_view m) {
  return m == "loop"sv || m == "loopz"sv || m == "loope"sv || m == "loopnz"sv || m == "loopne"sv ||
         m == "jcxz"sv;
}

// Encodes the statement's text as pass 3 left it; the sizing encoding serves when the text is the
// one that was sized.
Encoding EncodeFinalText(PassState& s, Statement& st, TextBuffer& text) {
  // Texts with their values written in repeat too (a backward jump over the same few statements,
  // the same variable read again), so they go through the same store of encodings.
  if (!st.SizedTextIsFinal) {
    // Found by its text, not its shape: the values written seldom repeat in the same operands.
    StatementText(s.Statements, st, text);
    // Values written with as many digits as their placeholders leave the sized text's shape: a
    // text not seen before needs no search for its form.
    const Encoding& sized = s.Encodings[st.Encoded];
    if (sized.Form != nullptr && text.View().size() == s.Encodings.TextLength(st.Encoded)) {
      st.Encoded = s.Encodings.EncodeOnce(
          text, [&](std::string_view t) { return EncodeSameShape(sized, t); });
    } else {
      st.Encoded = EncodeOnce(s, text);
    }
  }
  const Encoding& e = s.Encodings[st.Encoded];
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
  // holds either all of it or nothing of this compile.
  std::vector<std::uint8_t> out;

  // An rb writes its zeros only when code follows it somewhere.
  const Int16 count = s.Statements.Count();
  Int16 lastCode = count - 1;  // found from the end: programs mostly end in code
  while (lastCode >= 0 && s.Statements[lastCode].Kind != StatementKind::Code) --lastCode;

  TextBuffer text;
  for (Int16 i = 0; i < count; ++i) {
    Statement& st = s.Statements[i];
    SetCurrentStatement(s, st);
    const StatementKind kind = st.Kind;
    if (kind == StatementKind::Code) {
      const EncodedBytes bytes = EncodeFinalText(s, st, text).Bytes;
      // After a failure nothing is written (the driver takes away what stood at the path); the
      // rest of the pass only looks for more errors.
      if (!s.InstructionKnown || !s.OperandsValid || !s.MemorySyntaxValid ||
          !s.OperandSyntaxValid) {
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
      const std::span<const std::uint8_t> span = bytes.Span();
      out.insert(out.end(), span.begin(), span.end());
      s.BytesWritten = Add16(s.BytesWritten, static_cast<Int16>(bytes.Size()));
    } else if (kind == StatementKind::Rb && i < lastCode && st.Size > 0) {
      s.BytesWritten = Add16(s.BytesWritten, st.Size);
      out.resize(out.size() + static_cast<std::size_t>(st.Size));
    }
  }
  if (s.Settled) return;
  SetCurrentToLast(s);
  platform::WriteWholeFile(outputPath, out);
}

}  // namespace brisel
