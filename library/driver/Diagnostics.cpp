#include "library/driver/Diagnostics.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_set>

#include "library/driver/LineParts.h"
#include "library/driver/LineTable.h"
#include "library/driver/TrapNotes.h"
#include "library/encoder/InstructionTable.h"
#include "library/passes/BuildStatements.h"
#include "library/strings/StringTable.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace brisel {
namespace {

using platform::ToUtf8;

Spot Locate(const LineParts& parts, const RecordedError& e) {
  switch (e.Piece) {
    case ErrorPiece::Line:
      return parts.Code();
    case ErrorPiece::Label:
      return parts.Label();
    case ErrorPiece::Mnemonic:
      return parts.Mnemonic();
    case ErrorPiece::Operand:
      return parts.Operand(e.Detail);
    case ErrorPiece::Text:
      return parts.Find(e.Detail);
    case ErrorPiece::Operands:
    case ErrorPiece::Fault:
      break;
  }
  return parts.Operands();
}

// The lines of the source and of the include files as the compile read them, each made characters
// when a message first needs it.
class LineStore {
 public:
  explicit LineStore(const CompileState& state) : state_(state), table_(state) {}

  std::u16string_view Line(const std::string& path, int number) {
    const std::span<const std::string_view> lines =
        path.empty() ? table_.MainLines() : table_.IncludeLines(platform::FromUtf8(path));
    if (number < 1 || static_cast<std::size_t>(number) > lines.size()) return {};
    auto [it, added] = characters_.try_emplace({path, number});
    if (added) {
      const std::string_view line = lines[static_cast<std::size_t>(number) - 1];
      it->second = path.empty() ? platform::DecodeSourceBytes(line, state_.SourceEscaped)
                                : platform::Decode1251(line);
    }
    return it->second;
  }

 private:
  const CompileState& state_;
  LineTable table_;
  std::map<std::pair<std::string, int>, std::u16string> characters_;
};

// The labels that the program defines, and each local one by its own name too (".next").
std::unordered_set<std::u16string> DefinedLabels(const CompileState& state) {
  std::unordered_set<std::u16string> labels;
  for (const Statement& st : state.Statements.Items()) {
    if (st.Label == 0) continue;
    const std::u16string label = platform::DecodeSourceBytes(state.Statements.LabelOf(st),
                                                             st.File == 0 && state.SourceEscaped);
    if (const std::size_t dot = label.find(u'.'); st.LabelIsLocal && dot != label.npos)
      labels.emplace(label.substr(dot));
    labels.emplace(label);
  }
  return labels;
}

// The text with its control characters (C0 but the tab, DEL, C1) written as \xNN: a source is
// outside input, and what it holds must not act on the terminal that shows it.
std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    bool control = (c < 0x20 && c != '\t') || c == 0x7F;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        control = true;
        code = next;
        ++i;
      }
    }
    if (!control) {
      out.push_back(text[i]);
      continue;
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += {'\\', 'x', kDigits[code >> 4], kDigits[code & 15]};
  }
  return out;
}

}  // namespace

std::string IncludePathOf(const CompileState& state, std::string_view file) {
  if (file.empty()) return {};
  const auto it = state.IncludePaths.find(std::string(file));
  return ToUtf8(it != state.IncludePaths.end() ? it->second : FileCharacters(state, file));
}

std::string IncludePathOf(const CompileState& state, std::u16string_view file) {
  return IncludePathOf(state, MainTextBytes(state, file));
}

DiagnosticList CollectDiagnostics(const CompileState& state, std::int32_t code, int line,
                                  const std::u16string& file, std::size_t most) {
  const std::vector<RecordedError>& errors = state.Errors;
  std::vector<std::string> paths;
  paths.reserve(errors.size());
  for (const RecordedError& e : errors) paths.push_back(IncludePathOf(state, e.File));
  // The source first, then the include files in the order they were read.
  const auto rank = [&](const std::string& path) -> std::size_t {
    if (path.empty()) return 0;
    const auto& read = state.IncludesRead;
    for (std::size_t i = 0; i < read.size(); ++i) {
      if (ToUtf8(read[i]) == path) return i + 1;
    }
    return read.size() + 1;
  };
  std::vector<std::size_t> ranks;
  ranks.reserve(errors.size());
  for (const std::string& path : paths) ranks.push_back(rank(path));
  std::vector<std::size_t> order(errors.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
    if (paths[a] != paths[b]) return paths[a] < paths[b];
    return errors[a].Line < errors[b].Line;
  });

  const std::string resultPath = IncludePathOf(state, std::u16string_view(file));
  LineStore lines(state);
  const std::unordered_set<std::u16string> labels = DefinedLabels(state);
  const TrapContext context{
      [](std::u16string_view word) {
        bool escaped = false;
        return Table().Find(platform::EncodeSourceText(word, escaped)) >= 0;
      },
      [&](std::u16string_view name) { return labels.count(std::u16string(name)) > 0; }};

  // The errors of one line: one of them is listed.
  std::vector<std::size_t> chosen;                              // one error a line, in order
  std::size_t resultAt = SIZE_MAX;                              // which of them is the result's
  std::size_t lineAt = SIZE_MAX;                                // which is at the result's line
  std::vector<std::pair<std::size_t, std::size_t>> lineErrors;  // each line's range of `order`
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k + 1;
    while (end < order.size() && paths[order[end]] == paths[order[k]] &&
           errors[order[end]].Line == errors[order[k]].Line) {
      ++end;
    }
    // What pass 4 finds in the text it writes goes before what the sizing text gave, unless it
    // says the same (the sizing text's operands are the ones written in the line).
    std::size_t pick = order[k];
    for (std::size_t j = k; j < end && errors[pick].Provisional; ++j) {
      const RecordedError& other = errors[order[j]];
      if (!other.Provisional && other.Code != errors[pick].Code) pick = order[j];
    }
    if (paths[pick] == resultPath && errors[pick].Line == line) {
      lineAt = chosen.size();
      for (std::size_t j = k; j < end; ++j) {
        if (CodeNumber(errors[order[j]].Code) == code) {
          pick = order[j];
          resultAt = chosen.size();
          break;
        }
      }
    }
    chosen.push_back(pick);
    lineErrors.emplace_back(k, end);
    k = end;
  }
  // Where the result's code is not its line's, it is the flags of the last code statement that
  // failed with it: that error is the one listed for its own line.
  if (resultAt == SIZE_MAX) {
    const auto hasCode = [&](std::size_t i) { return CodeNumber(errors[i].Code) == code; };
    if (const auto listed = std::find_if(chosen.rbegin(), chosen.rend(), hasCode);
        listed != chosen.rend()) {
      resultAt = static_cast<std::size_t>(chosen.rend() - listed) - 1;
    } else {
      for (std::size_t g = lineErrors.size(); g-- > 0;) {
        const auto [first, end] = lineErrors[g];
        const auto found = std::find_if(order.begin() + static_cast<std::ptrdiff_t>(first),
                                        order.begin() + static_cast<std::ptrdiff_t>(end), hasCode);
        if (found == order.begin() + static_cast<std::ptrdiff_t>(end)) continue;
        chosen[g] = *found;
        resultAt = g;
        break;
      }
    }
  }
  DiagnosticList list;
  if (chosen.size() > most) {
    list.Truncated = true;
    // The result's own error and the one at its line are listed however late they come; the
    // others fill the rest of the places in order.
    const auto kept = [&](std::size_t g) { return g == resultAt || g == lineAt; };
    const std::size_t keptCount =
        (resultAt != SIZE_MAX) + (lineAt != SIZE_MAX && lineAt != resultAt);
    std::size_t others = most > keptCount ? most - keptCount : 0;
    std::vector<std::size_t> selected;
    for (std::size_t g = 0; g < chosen.size(); ++g) {
      if (!kept(g)) {
        if (others == 0) continue;
        --others;
      }
      selected.push_back(chosen[g]);
    }
    chosen = std::move(selected);
  }

  for (const std::size_t index : chosen) {
    const RecordedError& e = errors[index];
    const std::string& path = paths[index];
    const std::u16string_view text = lines.Line(path, e.Line);
    const LineParts parts(text);
    const Spot spot = Locate(parts, e);
    std::string message = ToUtf8(ResultCodeMessage(e.Code));
    const std::u16string_view detail = e.Piece == ErrorPiece::Fault ? e.Detail : spot.text;
    if (!detail.empty()) message += ": " + ToUtf8(detail);
    const std::int32_t number = CodeNumber(e.Code);
    list.Items.push_back({false, number, Printable(path), e.Line, spot.column, Printable(message)});

    if (e.Code == ErrorCode::SymbolDuplicated) {
      if (const int first = state.Statements.FindLabel(e.Text); first >= 0) {
        const Statement& st = state.Statements[static_cast<Int16>(first)];
        const std::string firstPath = IncludePathOf(state, state.Statements.FileOf(st));
        const LineParts firstParts(lines.Line(firstPath, st.Line));
        list.Items.push_back({true, number, Printable(firstPath), st.Line,
                              firstParts.Label().column, "first defined here"});
      }
    }
    for (TrapNote& note : TrapNotes(text, context))
      list.Items.push_back(
          {true, number, Printable(path), e.Line, note.column, Printable(note.text)});
  }
  return list;
}

}  // namespace brisel
