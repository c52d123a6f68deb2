// Pass 3: symbol substitution. Pass 2 sized statements with two-digit placeholders where the
// encoder takes them; the relaxation marks those whose values will need four, and passes 2 and 3
// then run once with those marks. Should pass 3 still mark a statement (offsets that wrap around,
// say), passes 2 and 3 run again until no mark is added; marks are only ever added, so this ends.
#include "library/passes/ResolveSymbols.h"

#include <algorithm>
#include <optional>

#include "library/common/SlotTable.h"
#include "library/common/SourceHelpers.h"
#include "library/common/TextBuffer.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/HexConvert.h"
#include "library/passes/PassState.h"
#include "library/passes/Passes.h"
#include "library/passes/Relaxation.h"
#include "library/passes/StatementText.h"

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling

bool IsRelativeTransfer(const StatementList& list, const Statement& st) {
  const std::string_view m = list.MnemonicOf(st);
  if (m == "j"sv || IsLoopFamily(m)) return true;
  if (m == "jmp"sv || m == "call"sv)
    return st.OperandCount > 0 && IsSymbolReference(list.Operand(st, 0));
  return false;
}

namespace {

// Whether rendering writes four digits into a reference that was sized with two (one that does not
// follow "[" directly, in a statement sized short, with a value outside -128..127), and the
// statement has a form that takes four: then it has to be sized long. Without such a form (loop,
// jcxz) pass 4 reports the value as out of range.
bool NeedsLongForm(PassState& s, const Statement& st, Int16 value, const ReferencePlan& plan,
                   ShapeRoom& room) {
  if (!st.ShortForm || (value >= -128 && value <= 127)) return false;
  return plan.hasShortReference && s.Encodings[EncodeSizingText(s, st, false, room)].Matched;
}

// The full name of a reference ("@name"): a view of it, or of `joined` for a local name joined
// to `lastGlobal`.
std::string_view NameOf(std::string_view reference, std::string_view lastGlobal,
                        std::string& joined) {
  const std::string_view name = reference.substr(1);
  if (!name.starts_with('.')) return name;
  joined.assign(lastGlobal).append(name);
  return joined;
}

// What planning reads from an operand text with a reference, the same wherever the text stands:
// its reference pieces (kept once among the plans' spans), and the label of the last one. Only a
// local label ("@.x") is looked for again at each use, under the global label in effect there.
struct OperandReading {
  bool planned = false;  // false: the operand has no label to give it a value
  bool summed = false;
  bool hasShortReference = false;
  bool local = false;
  char address = 0;  // the size letter when the text is memory at its reference's address
  // The text is memory whose references stand among other terms in its brackets: written, they
  // are one displacement (see ReferencePlan::inBrackets).
  bool inBrackets = false;
  std::uint32_t firstSpan = 0, spanCount = 0;
  int target = -1;  // of a label that is not local
};

OperandReading ReadOperand(const StatementList& list, std::string_view op,
                           std::vector<ReferenceSpan>& spans) {
  OperandReading reading;
  if (const std::optional<SummedOperand> sum = SplitSummedOperand(op)) {
    reading.planned = reading.summed = reading.inBrackets = true;
    reading.hasShortReference = sum->hasBase;
    return reading;
  }
  const auto firstSpan = static_cast<std::uint32_t>(spans.size());
  std::string_view last;
  std::string_view previous;
  ForEachAddressPart(op, [&](std::string_view piece) {
    if (IsSymbolReference(piece)) {
      const bool afterBracket = previous == "["sv;
      const auto begin = static_cast<std::uint32_t>(piece.data() - op.data());
      spans.push_back({begin, begin + static_cast<std::uint32_t>(piece.size()), afterBracket});
      reading.hasShortReference = reading.hasShortReference || !afterBracket;
      last = piece;
    }
    previous = piece;
  });
  // The label is the last reference's.
  if (last.size() <= 1) {
    spans.resize(firstSpan);  // pass 3 reads no reference in it
    return reading;
  }
  reading.planned = true;
  reading.firstSpan = firstSpan;
  reading.spanCount = static_cast<std::uint32_t>(spans.size()) - firstSpan;
  reading.local = last[1] == '.';
  if (!reading.local) reading.target = list.FindLabel(last.substr(1));
  const ReferenceSpan& span = spans[firstSpan];
  // Memory at the address that its one reference gives, in brackets of their own after a size
  // letter ("w[@name]"): written, it is a direct address.
  if (reading.spanCount == 1 && span.afterBracket && span.begin == 2 && span.end + 1 == op.size() &&
      op[1] == '[' && op.back() == ']')
    reading.address = op[0];
  // Memory whose one reference is the last term in its brackets, after a "+" ("b[bx+@name]"):
  // written, it is the displacement after the registers (or no memory the encoder takes).
  reading.inBrackets = reading.spanCount == 1 && !span.afterBracket && span.begin > 2 &&
                       span.end + 1 == op.size() && op[1] == '[' && op.back() == ']' &&
                       op[span.begin - 1] == '+';
  return reading;
}

// The readings of the operand texts met, by text number. A text whose slot another has taken is
// read again.
class OperandReadings {
 public:
  explicit OperandReadings(std::size_t statements) : slots_(statements, 16, 64, 1024) {}

  const OperandReading& Of(const StatementList& list, TextId id,
                           std::vector<ReferenceSpan>& spans) {
    Slot& slot = slots_[id];
    if (slot.id != id) slot = {id, ReadOperand(list, list.Text(id), spans)};
    return slot.reading;
  }

 private:
  static constexpr TextId kNoText = ~TextId{0};
  struct Slot {
    TextId id = kNoText;
    OperandReading reading;
  };
  SlotTable<Slot> slots_;
};

// Whether the statement is an include line, which pass 3 passes over whole, label and all. The
// kind, in the record, is read before the mnemonic's text.
bool IsInclude(const StatementList& list, const Statement& st) {
  return st.Kind == StatementKind::Empty && list.MnemonicOf(st) == "include"sv;
}

}  // namespace

ReferencePlans PlanReferences(const StatementList& list) {
  ReferencePlans r;
  // Room for every operand of a statement with a reference, made at once: room not used is never
  // touched, and the lists are not copied as they grow.
  std::size_t most = 0;
  for (const Statement& st : list.Items()) most += st.HasReference ? st.OperandCount : 0;
  r.plans.reserve(most);
  r.spans.reserve(most);
  OperandReadings readings(static_cast<std::size_t>(list.Count()));
  TextId& lastGlobal = r.lastGlobal;
  std::string joined;
  for (Int16 i = 0; i < list.Count(); ++i) {
    const Statement& st = list[i];
    if (IsInclude(list, st)) continue;
    if (st.Label != 0 && !st.LabelIsLocal) lastGlobal = st.Label;
    if (!st.HasReference) continue;
    const std::size_t firstPlan = r.plans.size();
    char address = 0;  // of the last operand planned
    bool inBrackets = false;
    const std::span<const TextId> operands = list.OperandIds(st);
    for (std::size_t k = 0; k < operands.size(); ++k) {
      if (!list.HasReference(operands[k])) continue;
      const OperandReading& reading = readings.Of(list, operands[k], r.spans);
      if (!reading.planned) continue;
      int target = reading.target;
      if (reading.local) {
        const ReferenceSpan& span = r.spans[reading.firstSpan + reading.spanCount - 1];
        const std::string_view reference =
            list.Text(operands[k]).substr(span.begin, span.end - span.begin);
        target = list.FindLabel(NameOf(reference, list.Text(lastGlobal), joined));
      }
      r.plans.push_back({i, reading.hasShortReference, reading.summed,
                         static_cast<std::uint16_t>(k), static_cast<std::int16_t>(target),
                         operands[k], lastGlobal, reading.firstSpan, reading.spanCount, false, 0,
                         false, std::nullopt});
      address = reading.address;
      inBrackets = reading.inBrackets;
    }
    // One reference that is a whole operand, or the address or displacement of one (a sum of
    // terms too), gets a number only. With more, a value written into one operand would change
    // what the next is read with (a jmp or call is relative only while its first operand is a
    // reference), so their texts are written, as the others are.
    if (r.plans.size() == firstPlan + 1) {
      ReferencePlan& plan = r.plans.back();
      plan.address = st.BareReferences ? 0 : address;
      plan.inBrackets = !st.BareReferences && inBrackets;
      // (A size letter that is a NUL byte reads as none: that operand keeps its text.)
      plan.byValue = st.BareReferences || plan.address != 0 || plan.inBrackets;
    }
  }
  return r;
}

namespace {

// Appends the planned operand with each of its reference pieces written as `value`, as
// AppendRenderedOperand writes it.
void AppendPlannedOperand(TextBuffer& out, std::string_view operand,
                          std::span<const ReferenceSpan> spans, Int16 value, bool shortForm) {
  const int shortDigits = ReferenceDigits(value, shortForm);
  std::size_t at = 0;
  for (const ReferenceSpan& span : spans) {
    out.append(operand.substr(at, span.begin - at));
    AppendHexDigits(out, value, span.afterBracket ? 4 : shortDigits);
    at = span.end;
  }
  out.append(operand.substr(at));
}

// The value of a summed displacement: the sum of its terms modulo 10000h, each label with its
// offset. Null when a label is missing; `missing` is then its reference.
std::optional<Int16> SumValue(const StatementList& list, std::string_view operand,
                              std::string_view lastGlobal, std::string& joined,
                              std::string_view& missing) {
  const std::optional<SummedOperand> sum = SplitSummedOperand(operand);
  std::uint16_t total = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(sum->terms.find('+', start), sum->terms.size());
    const std::string_view term = sum->terms.substr(start, end - start);
    std::int16_t value = 0;
    if (IsSymbolReference(term)) {
      const int target = list.FindLabel(NameOf(term, lastGlobal, joined));
      if (target < 0) {
        missing = term;
        return std::nullopt;
      }
      value = list[static_cast<Int16>(target)].Offset;
    } else {
      value = HexToValue(term);
    }
    total = static_cast<std::uint16_t>(total + static_cast<std::uint16_t>(value));
    if (end == sum->terms.size()) return static_cast<Int16>(total);
    start = end + 1;
  }
}

}  // namespace

std::size_t ResolveSymbols(PassState& s, ReferencePlans& references) {
  s.SymbolsResolved = true;
  std::size_t marked = 0;
  bool anyMissing = false;
  std::string joined;
  TextBuffer rendered;
  ShapeRoom room;
  // The global label in effect, a view of its text; the state takes the last as the pass ends.
  std::string_view lastGlobal;
  // Only a statement with a plan can fail here: the pass walks the plans, which know the global
  // label in effect at theirs.
  for (auto plan = references.plans.begin(); plan != references.plans.end();) {
    const Int16 i = plan->statement;
    Statement& st = s.Statements[i];
    lastGlobal = s.Statements.Text(plan->global);
    SetCurrentStatement(s, st);
    for (; plan != references.plans.end() && plan->statement == i; ++plan) {
      const std::size_t k = plan->operand;
      plan->value.reset();
      TextId& id = s.Statements.OperandIds(st)[k];
      const std::string_view op = s.Statements.Text(id);
      s.SymbolsResolved = false;
      std::string_view missing;
      std::optional<Int16> found;
      const std::span<const ReferenceSpan> spans =
          std::span(references.spans).subspan(plan->firstSpan, plan->spanCount);
      if (plan->summed) {
        found = SumValue(s.Statements, op, lastGlobal, joined, missing);
      } else {
        missing = op.substr(spans.back().begin, spans.back().end - spans.back().begin);
        if (plan->target >= 0) found = s.Statements[static_cast<Int16>(plan->target)].Offset;
      }
      if (!found) {
        // The compile ends at the first missing label; the rest of the pass only looks for more.
        RecordError(s, ErrorCode::SymbolNotFound, ErrorPiece::Text, missing);
        if (!s.Settled) {
          s.LastGlobalLabel = lastGlobal;
          Settle(s);
        }
        anyMissing = true;
        continue;
      }
      try {
        Int16 value = *found;
        if (IsRelativeTransfer(s.Statements, st)) value = Sub16(Sub16(value, st.Offset), st.Size);
        if (!st.Long && NeedsLongForm(s, st, value, *plan, room)) {
          st.Long = true;
          st.Sized = false;
          ++marked;
        }
        if (plan->byValue) {
          plan->value = value;
        } else {
          rendered.clear();
          if (plan->summed)
            AppendRenderedOperand(rendered, op, value, st.ShortForm);
          else
            AppendPlannedOperand(rendered, op, spans, value, st.ShortForm);
          id = s.Statements.Intern(rendered);
        }
      } catch (...) {
        // A fault while the value is worked out and written (a displacement beyond 16 bits, no
        // room) ends the pass with the flag still clear: the result is "symbol not found" at this
        // statement, and that is the error listed for it, before the fault's own.
        if (plan->summed)
          RecordError(s, ErrorCode::SymbolNotFound, ErrorPiece::Operand, op);
        else
          RecordError(s, ErrorCode::SymbolNotFound, ErrorPiece::Text, missing);
        throw;
      }
      s.SymbolsResolved = true;
    }
  }
  SetCurrentToLast(s);
  if (anyMissing) s.SymbolsResolved = false;
  s.LastGlobalLabel = s.Statements.Text(references.lastGlobal);
  return marked;
}

void ResolveLabels(PassState& s) {
  // Where the compile ends today (operands that pass 2 rejects, a missing label) the result is
  // settled, and the sizes are still made to hold, so that the errors found later are the
  // source's own.
  ReferencePlans references = PlanReferences(s.Statements);
  if (MarkLongStatements(s, references) > 0) {
    AssignOffsets(s);
    if (!s.OperandsValid) Settle(s);
  }
  while (true) {
    const std::size_t marked = ResolveSymbols(s, references);
    if (!s.SymbolsResolved) Settle(s);
    if (marked == 0) break;
    // Back to the operands as pass 2 left them, then both passes once more.
    for (const ReferencePlan& plan : references.plans)
      s.Statements.OperandIds(s.Statements[plan.statement])[plan.operand] = plan.original;
    AssignOffsets(s);
    if (!s.OperandsValid) Settle(s);
  }
  // Pass 4 needs only the values of the last round that were given by number: room for one a
  // plan is made at once (most plans give theirs by number), rather than doubled on the way.
  s.GivenValues.clear();
  s.GivenValues.reserve(references.plans.size());
  for (const ReferencePlan& plan : references.plans) {
    if (plan.byValue && plan.value) {
      s.GivenValues.push_back(
          {plan.statement, plan.operand, *plan.value, plan.address, plan.inBrackets});
    }
  }
}

}  // namespace brisel
