// Sizes that hold, for pass 3. Pass 2 sizes a statement with two-digit placeholders where the
// encoder takes them; a statement whose symbol value then needs four digits has to be sized long,
// which moves every label behind it and can push further statements out of reach. The statements
// that must be long are found span by span: each reference is a span from its statement to its
// label, and when a statement grows only the spans across it are looked at again.
#include "library/passes/Relaxation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "library/encoder/Encoder.h"
#include "library/passes/PassState.h"
#include "library/passes/ResolveSymbols.h"
#include "library/passes/StatementText.h"

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling
namespace {

// Sums of size growth, by place in a list.
class GrowthSums {
 public:
  explicit GrowthSums(std::size_t n) : tree_(n + 1, 0) {}
  void Add(std::size_t i, std::int32_t delta) {
    grown_ = true;
    for (++i; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // Growth of the places before place i.
  std::int32_t Before(std::size_t i) const {
    std::int32_t sum = 0;
    for (; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // False in the first round, when every span is judged on the sizes of pass 2.
  bool Grown() const { return grown_; }

 private:
  std::vector<std::int32_t> tree_;
  bool grown_ = false;
};

// A round of the relaxation, counted from 1. Every round but the last grows a statement, and one
// grows once at most: there are no more rounds than the 32767 statements.
using Round = std::uint16_t;

// Ranges of positions, stored by the positions that they cover (a segment tree kept in flat
// arrays), so that the ranges across one position are found without looking at the others.
class RangeIndex {
 public:
  // Positions are places among at most 32767 statements: 8 bytes a range.
  struct Range {
    std::uint16_t lo, hi;
    int id;
  };
  // Leaves for positions 0 .. n - 1 at nodes leaves_ .. leaves_ + n - 1 of a tree whose node k has
  // the children 2k and 2k + 1.
  RangeIndex(std::size_t n, const std::vector<Range>& ranges)
      : leaves_(std::bit_ceil(std::max<std::size_t>(n, 1))),
        first_(2 * leaves_ + 1, 0),
        visited_(2 * leaves_, 0) {
    for (const Range& r : ranges) Cover(r, [&](std::size_t node) { ++first_[node]; });
    // Counts to start positions: node k's ranges end where node k + 1's begin.
    std::size_t total = 0;
    for (std::uint32_t& f : first_) total += std::exchange(f, static_cast<std::uint32_t>(total));
    ids_.resize(total);
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (const Range& r : ranges) Cover(r, [&](std::size_t node) { ids_[next[node]++] = r.id; });
  }

  // Hands `visit` every range across position i that no earlier call of the same round (a
  // number above 0) handed it: those kept at its leaf and at the leaf's ancestors, up to the
  // first node that the round has visited (whose ancestors it has visited too). Without that,
  // ranges that start at 0 (a label's address, which any statement before it moves) would be
  // handed over once for every statement that grew, and a program with many references to data
  // at its end would take a time that grows with their square.
  template <typename Visit>
  void Across(std::size_t i, Round round, Visit&& visit) {
    for (std::size_t node = leaves_ + i; node > 0 && visited_[node] != round; node /= 2) {
      visited_[node] = round;
      for (std::uint32_t k = first_[node]; k < first_[node + 1]; ++k) visit(ids_[k]);
    }
  }

 private:
  // Calls `take` for the fewest nodes whose positions together are the range's, walking up from
  // both ends.
  template <typename Take>
  void Cover(const Range& r, Take&& take) const {
    for (std::size_t lo = leaves_ + r.lo, end = leaves_ + r.hi + 1; lo < end; lo /= 2, end /= 2) {
      if (lo & 1) take(lo++);
      if (end & 1) take(--end);
    }
  }

  std::size_t leaves_;
  std::vector<std::uint32_t> first_;
  std::vector<int> ids_;
  std::vector<Round> visited_;  // the last round that visited each node
};

// A statement's place in the list, which holds at most 32767: the arrays by statement take half
// the room that wider numbers would, and a compile touches that much less memory.
using Place = std::uint16_t;

struct Span {
  Place from;    // the statement that holds the reference
  Place target;  // the statement that carries the label
  bool relative;
  Place source;  // the place of `from` among the statements that hold spans
};

}  // namespace

std::size_t MarkLongStatements(PassState& s, const ReferencePlans& references) {
  auto& list = s.Statements.Items();
  const std::size_t n = list.size();

  // Growth before an org does not move what follows it: a statement's org segment starts after
  // the last org before it. The orgs are needed once something grows.
  std::vector<Place> orgs;
  const auto segmentStart = [&orgs](std::size_t i) -> std::size_t {
    const auto after = std::lower_bound(orgs.begin(), orgs.end(), i);
    return after == orgs.begin() ? 0 : std::size_t{after[-1]} + 1;
  };
  // The operands that refer to a label, as pass 3 reads them; a summed displacement is left to
  // pass 3, which marks it when its sum needs four digits. The plans come in statement order.
  std::vector<Span> spans;
  std::vector<Place> sources;  // the statements that hold spans, in order
  for (const ReferencePlan& p : references.plans) {
    const auto i = static_cast<std::size_t>(p.statement);
    const Statement& st = list[i];
    if (!st.HasReference || st.Long || !st.ShortForm || st.Kind != StatementKind::Code) continue;
    if (p.summed || !p.hasShortReference || p.target < 0) continue;
    if (sources.empty() || sources.back() != i) sources.push_back(static_cast<Place>(i));
    spans.push_back({static_cast<Place>(i), static_cast<Place>(p.target),
                     IsRelativeTransfer(s.Statements, st), static_cast<Place>(sources.size() - 1)});
  }

  // Growth is kept by the places of the statements that can grow, the sources; sourcesBefore[i]
  // is how many sources come before statement i, made once something has grown.
  GrowthSums growth(sources.size());
  std::vector<Place> sourcesBefore;
  const auto offset = [&](std::size_t i) -> std::int32_t {
    if (!growth.Grown()) return list[i].Offset;
    return list[i].Offset + growth.Before(sourcesBefore[i]) -
           growth.Before(sourcesBefore[segmentStart(i)]);
  };
  const auto outOfReach = [&](const Span& span) {
    std::int64_t value = offset(span.target);
    if (span.relative) value -= offset(span.from) + list[span.from].Size;
    return value < -128 || value > 127;
  };

  // How much a statement grows in its long form, by its place among the sources; a statement
  // without one (loop, jcxz) is never marked, and pass 4 reports its value instead.
  enum class Form : std::uint8_t { Unknown, CanGrow, Grown, CannotGrow };
  std::vector<Form> form(sources.size(), Form::Unknown);
  ShapeRoom room;
  const auto grow = [&](std::size_t source) {
    Statement& st = list[sources[source]];
    if (form[source] == Form::Unknown) {
      const Encoding& longForm = s.Encodings[EncodeSizingText(s, st, false, room)];
      form[source] = longForm.Matched ? Form::CanGrow : Form::CannotGrow;
      if (longForm.Matched) {
        growth.Add(source, static_cast<std::int32_t>(longForm.Bytes.Size()) - st.Size);
      }
    }
    if (form[source] != Form::CanGrow) return false;
    form[source] = Form::Grown;
    st.Long = true;
    st.Sized = false;
    return true;
  };

  // Round by round, as passes 2 and 3 run again: every span is judged on the sizes of the last
  // round, all statements found out of reach grow together, and only the spans across them are
  // judged again.
  std::vector<int> work(spans.size());
  for (std::size_t k = 0; k < spans.size(); ++k) work[k] = static_cast<int>(k);
  std::optional<RangeIndex> across;
  std::size_t count = 0;
  std::vector<Place> outOfReachNow;  // sources
  // A span is judged once a round, however many of the statements that grew it spans; the
  // work keeps the order in which the spans were first met.
  Round round = 0;
  std::vector<Round> queued(spans.size(), 0);  // the last round each span was queued for
  while (!work.empty()) {
    outOfReachNow.clear();
    for (int k : work) {
      const Span& span = spans[static_cast<std::size_t>(k)];
      if (form[span.source] != Form::Grown && form[span.source] != Form::CannotGrow &&
          outOfReach(span)) {
        outOfReachNow.push_back(span.source);
      }
    }
    work.clear();
    if (outOfReachNow.empty()) break;
    std::vector<Place> grown;  // sources
    // The growth of one is not seen by the others of the same round: sizes are read first.
    for (const Place source : outOfReachNow) {
      if (form[source] == Form::Unknown || form[source] == Form::CanGrow) {
        if (grow(source)) grown.push_back(source);
      }
    }
    if (!across) {
      for (std::size_t i = 0; i < n; ++i) {
        if (list[i].Kind == StatementKind::Org) orgs.push_back(static_cast<Place>(i));
      }
      // Only statements that hold a span are ever asked about: the index covers those alone, by
      // their places among the sources. The count before each statement is filled in runs, from
      // one source to the next.
      sourcesBefore.resize(n + 1);
      auto from = sourcesBefore.begin();
      for (std::size_t k = 0; k < sources.size(); ++k) {
        const auto to = sourcesBefore.begin() + sources[k] + 1;
        std::fill(from, to, static_cast<Place>(k));
        from = to;
      }
      std::fill(from, sourcesBefore.end(), static_cast<Place>(sources.size()));
      std::vector<RangeIndex::Range> ranges;
      ranges.reserve(spans.size());
      for (std::size_t k = 0; k < spans.size(); ++k) {
        const Span& span = spans[k];
        const std::size_t lo = span.relative ? std::min(span.from, span.target) : 0;
        const std::size_t hi = std::max(span.from, span.target);
        const std::size_t first = sourcesBefore[lo];
        const std::size_t last = sourcesBefore[hi + 1];
        if (first == last) continue;
        ranges.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last - 1),
                          static_cast<int>(k)});
      }
      across.emplace(sources.size(), ranges);
    }
    ++round;
    for (const Place source : grown) {
      across->Across(source, round, [&](int other) {
        const auto k = static_cast<std::size_t>(other);
        if (form[spans[k].source] != Form::Grown && queued[k] != round) {
          queued[k] = round;
          work.push_back(other);
        }
      });
    }
    count += grown.size();
  }
  return count;
}

}  // namespace brisel
