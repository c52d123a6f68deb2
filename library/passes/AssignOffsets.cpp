// Pass 2: offsets and sizes.
#include "library/common/SlotTable.h"
#include "library/common/SourceHelpers.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/HexConvert.h"
#include "library/encoder/OperandFields.h"
#include "library/passes/PassState.h"
#include "library/passes/Passes.h"
#include "library/passes/StatementText.h"

namespace brisel {
namespace {

// Sizes a statement by encoding its text with symbol references as placeholders: two digits where
// the encoder accepts them, else four. A statement marked long gets four-digit placeholders only.
EncodingId SizeStatement(PassState& s, Statement& st, ShapeRoom& room) {
  if (!st.Long) {
    const EncodingId e = EncodeSizingText(s, st, true, room);
    st.ShortForm = s.Encodings[e].Matched;
    // Without a reference the long text is the same text.
    if (st.ShortForm || !st.HasReference) return e;
  }
  st.ShortForm = false;
  return EncodeSizingText(s, st, false, room);
}

// A "$" number written with two digits where only four fit: 05 becomes 0005. Tells whether any
// operand was widened.
bool WidenOperands(Statement& st, StatementList& list) {
  bool widened = false;
  for (TextId& id : list.OperandIds(st)) {
    const std::string_view op = list.Text(id);
    if (op.size() == 2 && IsHexNumber(op)) {
      const char digits[] = {'0', '0', op[0], op[1]};
      id = list.Intern({digits, 4});
      widened = true;
    }
  }
  return widened;
}

// org and rb take exactly one operand of two or four hexadecimal digits.
bool ReadCount(const StatementList& list, const Statement& st, Int16& value) {
  if (st.OperandCount != 1 || !IsHexNumber(list.Operand(st, 0))) return false;
  value = HexToValue(list.Operand(st, 0));
  return true;
}

// The sizing of statements without a reference by the place of their texts: statements of one
// body, and the db statements of one byte, share their texts (see StatementList::TakeTexts) and
// size alike, so only the first of them is sized. A row whose slot another has taken is sized
// again, to the same encoding.
class RowSizings {
 public:
  explicit RowSizings(std::size_t statements) : slots_(statements, 4, 16, 2048) {}

  // The encoding of a statement's texts sized before, or 0.
  EncodingId Find(const Statement& st) const {
    const Slot& slot = slots_[st.Texts];
    return slot.texts == st.Texts ? slot.encoded : 0;
  }
  void Keep(const Statement& st) { slots_[st.Texts] = {st.Texts, st.Encoded}; }

 private:
  struct Slot {
    std::uint32_t texts = 0;
    EncodingId encoded = 0;
  };
  SlotTable<Slot> slots_;
};

}  // namespace

void AssignOffsets(PassState& s) {
  // When passes 2 and 3 run again in a compile that has met no error, the statements sized before
  // give the same flags and record nothing: they are only moved. The marked ones are sized again.
  const bool moveSized = !s.Settled && s.Errors.empty();
  s.LocationCounter = 0;
  const Int16 count = s.Statements.Count();
  Int16 lastCode = -1;
  ShapeRoom room;
  RowSizings rows(static_cast<std::size_t>(count));
  for (Int16 i = 0; i < count; ++i) {
    Statement& st = s.Statements[i];
    SetCurrentStatement(s, st);
    st.Offset = s.LocationCounter;
    const StatementKind kind = st.Kind;
    if (kind == StatementKind::Org || kind == StatementKind::Rb) {
      Int16 value = 0;
      if (!ReadCount(s.Statements, st, value)) {
        s.OperandsValid = false;
        RecordError(s, ErrorCode::BadOperands, ErrorPiece::Operands);
        Settle(s);  // the compile ends here; the rest of the pass only looks for errors
        continue;
      }
      if (kind == StatementKind::Org) {
        s.LocationCounter = value;
      } else {
        // A count of 8000h or more reads as negative: it would move the counter back. It ends the
        // compile as the size limit; the pass goes on without the count, to find more errors.
        if (value < 0) {
          SettleFault(s, FaultKind::Limit);
          value = 0;
        }
        s.LocationCounter = Add16(s.LocationCounter, value);
        st.Size = value;
      }
      continue;
    }
    if (kind == StatementKind::Empty) continue;
    if (moveSized && st.Sized) {
      s.LocationCounter = Add16(s.LocationCounter, st.Size);
      lastCode = i;
      continue;
    }
    if (!st.Sized) {
      if (EncodingId e = st.HasReference ? 0 : rows.Find(st); e != 0) {
        // What sizing the texts would set: a statement without a reference is short where its
        // sizing text matched a form.
        st.ShortForm = s.Encodings[e].Matched;
        st.Encoded = e;
      } else {
        e = SizeStatement(s, st, room);
        // The statement is sized again after widening; when nothing was widened it would be the
        // same text with the same result.
        if (!s.Encodings[e].OperandsValid && WidenOperands(st, s.Statements))
          e = SizeStatement(s, st, room);
        st.Encoded = e;
        if (!st.HasReference) rows.Keep(st);
      }
      st.SizedTextIsFinal = !st.HasReference;
      st.Sized = true;
    }
    const Encoding& sized = s.Encodings[st.Encoded];
    ApplyFlags(s, sized);
    RecordStatementError(s, st, EncodingError(sized), true);
    const auto size = static_cast<Int16>(sized.Bytes.Size());
    s.LocationCounter = Add16(s.LocationCounter, size);
    st.Size = size;
    lastCode = i;
  }
  SetCurrentToLast(s);
  if (moveSized && lastCode >= 0) ApplyFlags(s, s.Encodings[s.Statements[lastCode].Encoded]);
  // The flags describe the last code statement; a failure there is reported at its own line rather
  // than at whatever directive or empty line ends the list.
  if (lastCode >= 0 && !(s.InstructionKnown && s.OperandsValid)) {
    s.CurrentLine = s.Statements[lastCode].Line;
    s.CurrentFile = s.Statements.FileOf(s.Statements[lastCode]);
  }
}

}  // namespace brisel
