// Pass 4: assembling and writing the output.
#include <algorithm>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/driver/SourceHelpers.h"
#include "library/encoder/Encoder.h"
#include "library/passes/Parallel.h"
#include "library/passes/Passes.h"
#include "library/passes/StatementText.h"
#include "platform/files/FileSystem.h"

namespace brisel {
namespace {

bool IsLoopFamily(std::u16string_view m) {
  return m == u"loop" || m == u"loopz" || m == u"loope" || m == u"loopnz" || m == u"loopne" ||
         m == u"jcxz";
}

// Below this many texts to encode a thread is not worth starting.
constexpr std::size_t kTextsPerThread = 2048;

// The encodings of the texts that pass 3 wrote, made ahead on several threads when there are many
// (each thread keeps them in a store of its own); empty when there are few.
std::vector<const Encoding*> EncodeAhead(CompileState& s) {
  const std::vector<Statement>& items = s.Statements.Items();
  const auto written = [](const Statement& st) {
    return !st.SizedTextIsFinal && KindOf(st) == StatementKind::Code;
  };
  const auto count = static_cast<std::size_t>(std::count_if(items.begin(), items.end(), written));
  const unsigned threads = ThreadsFor(count, kTextsPerThread);
  if (threads < 2) return {};
  if (s.ThreadEncodings.size() < threads) s.ThreadEncodings.resize(threads);
  std::vector<const Encoding*> encoded(items.size(), nullptr);
  ForEachRange(items.size(), threads, [&](std::size_t first, std::size_t last, unsigned k) {
    std::u16string text;
    for (std::size_t i = first; i < last; ++i) {
      if (!written(items[i])) continue;
      StatementText(items[i], text);
      encoded[i] = &s.ThreadEncodings[k].EncodeOnce(text);
    }
  });
  return encoded;
}

// Encodes the statement's text as pass 3 left it (unless `ahead` already did); the sizing
// encoding serves when the text is the one that was sized.
Encoding EncodeFinalText(Statement& st, const Encoding* ahead, std::u16string& text) {
  // Texts with their values written in repeat too (a backward jump over the same few statements,
  // the same variable read again), so they go through the same store of encodings.
  if (ahead) {
    st.Encoded = ahead;
  } else if (!st.SizedTextIsFinal) {
    StatementText(st, text);
    st.Encoded = &EncodeOnce(text);
  }
  const Encoding& e = *st.Encoded;
  // These have only the 8-bit displacement form: whatever made the text fail, it is reported as a
  // value out of range.
  if (IsLoopFamily(st.Mnemonic) && !e.Matched) State().ValueInRange = false;
  ApplyFlags(e);
  return e;
}

}  // namespace

void WriteOutput(const std::u16string& outputPath) {
  CompileState& s = State();
  if (FileExists(outputPath)) platform::DeleteFileAt(outputPath);
  s.ValueInRange = true;
  platform::BinaryFileWriter out(outputPath);

  // An rb writes its zeros only when code follows it somewhere.
  const Int16 count = s.Statements.Count();
  Int16 lastCode = -1;
  for (Int16 i = 0; i < count; ++i) {
    if (KindOf(s.Statements[i]) == StatementKind::Code) lastCode = i;
  }

  const std::vector<const Encoding*> ahead = EncodeAhead(s);
  std::u16string text;
  for (Int16 i = 0; i < count; ++i) {
    Statement& st = s.Statements[i];
    SetCurrentStatement(s, st);
    const StatementKind kind = KindOf(st);
    if (kind == StatementKind::Code) {
      const Encoding* const early = ahead.empty() ? nullptr : ahead[static_cast<std::size_t>(i)];
      const EncodedBytes bytes = EncodeFinalText(st, early, text).Bytes;
      if (!s.InstructionKnown || !s.OperandsValid || !s.MemorySyntaxValid ||
          !s.OperandSyntaxValid) {
        break;
      }
      // Every label after this statement was placed with its size: bytes of another length would
      // move them all.
      if (static_cast<long long>(bytes.Size()) != st.Size) {
        s.ValueInRange = false;
        break;
      }
      out.Write(bytes.Span());
      s.BytesWritten = Add16(s.BytesWritten, static_cast<Int16>(bytes.Size()));
    } else if (kind == StatementKind::Rb && i < lastCode && st.Size > 0) {
      s.BytesWritten = Add16(s.BytesWritten, st.Size);
      out.WriteZeros(static_cast<std::size_t>(st.Size));
    }
  }
  out.Close();
}

}  // namespace brisel
