/*
 * Turns source text into the statement list that the later passes walk. The text is cut into
 * lines, each line into a label, a mnemonic and normalised operands, and a builder shared by the
 * main text and its include files appends the resulting statements to the compile state. Problems
 * are reported through flags in that state, and the loops stop at the first one. QuotesClosed and
 * ValueInRange must be true and SymbolDuplicated false beforehand, since nothing here resets them
 * and they are tested after each statement.
 */
#include "library/passes/Ps1.h"

#include <algorithm>

#include "library/driver/CompileState.h"
#include "library/driver/SourceHelpers.h"
#include "library/encoder/HexConvert.h"
#include "library/passes/Passes.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/TextNumber.h"

namespace brisel {
namespace {

constexpr char16_t kQuote = u'"';

// Goes by the prefix alone, so an unknown condition passes too. Both exceptions begin with "j" but
// must stay whole: Add would otherwise cut "jcxz" into "j" and the condition "cxz".
bool IsConditional(std::u16string_view mnemonic) {
  if (mnemonic.starts_with(u"jmp") || mnemonic == u"jcxz") return false;
  return mnemonic.starts_with(u"j") || mnemonic.starts_with(u"set");
}

// True when pass 1 must stop after a statement was added.
bool StopAfterStatement(const CompileState& s) {
  return s.SymbolDuplicated || !s.QuotesClosed || !s.ValueInRange;
}

// Holds no data of its own: the last global label lives in the state, so a dot-local label at the
// top of an include file joins the last global label of the main text, and the other way round.
class StatementBuilder {
 public:
  explicit StatementBuilder(CompileState& state) : s_(state) {}

  void Add(LineTokens&& tokens, Int16 line, const std::u16string& file) {
    // Tested before the label is looked at, so a refused line leaves LastGlobalLabel alone.
    if (tokens.UnencodableCharacter) {
      s_.ValueInRange = false;
      return;
    }
    std::u16string label;
    bool local = false;
    if (tokens.Label.starts_with(u'.')) {
      // ".loop" after the global label "main" is stored as "main.loop", so the same local name can
      // be used again under another global label.
      label = s_.LastGlobalLabel + tokens.Label;
      local = true;
    } else {
      label = tokens.Label;
      if (!label.empty()) s_.LastGlobalLabel = label;
    }

    if (tokens.Mnemonic == u"db") {
      AddData(tokens, label, local, line, file);
    } else if (IsConditional(tokens.Mnemonic)) {
      // The condition becomes the first operand: "jne @x" is stored as "j" with the operands "ne"
      // and "@x", "setz al" as "set" with "z" and "al".
      const bool set = tokens.Mnemonic.starts_with(u"set");
      Statement st = Make(std::move(label), local, line, file);
      st.Mnemonic = set ? u"set" : u"j";
      // Written with more than one operand the statement keeps none, so the encoder rejects it.
      if (tokens.Operands.size() == 1) {
        st.Operands = {std::u16string(tokens.Mnemonic.substr(set ? 3 : 1)), tokens.Operands[0]};
      }
      st.OperandCount = static_cast<Int16>(st.Operands.size());
      Append(std::move(st));
    } else {
      Statement st = Make(std::move(label), local, line, file);
      st.Mnemonic = std::move(tokens.Mnemonic);
      st.Operands = std::move(tokens.Operands);
      st.OperandCount = ToInt16(static_cast<long long>(st.Operands.size()));
      Append(std::move(st));
    }
  }

 private:
  Statement Make(std::u16string label, bool local, Int16 line, const std::u16string& file) {
    Statement st;
    st.Label = std::move(label);
    st.LabelIsLocal = local;
    st.Line = line;
    st.File = file;
    st.ShortForm = true;
    return st;
  }

  // Appends unless the label is already defined.
  bool Append(Statement&& st) {
    if (s_.Statements.Append(std::move(st))) return true;
    s_.SymbolDuplicated = true;
    return false;
  }

  // False means that the label was a duplicate, with the flag already set; AddData then drops the
  // rest of the line.
  bool AddByte(std::u16string operand, std::u16string label, bool local, Int16 line,
               const std::u16string& file) {
    Statement st = Make(std::move(label), local, line, file);
    st.Mnemonic = u"db";
    st.Operands = {std::move(operand)};
    st.OperandCount = 1;
    return Append(std::move(st));
  }

  // Each operand of "db" becomes one statement, each character of a string one statement too; the
  // line's label goes to the first of them.
  void AddData(const LineTokens& tokens, std::u16string& label, bool local, Int16 line,
               const std::u16string& file) {
    // For example, a: db "Hi",5 gives three statements, 48, 69 and 05, and only the first carries
    // the label "a". A string of one character no longer has its quotes here, as NormaliseOperand
    // has made it a number.
    for (std::size_t k = 0; k < tokens.Operands.size(); ++k) {
      const std::u16string& op = tokens.Operands[k];
      std::u16string carried = k == 0 ? label : std::u16string();
      if (!op.starts_with(kQuote)) {
        if (!AddByte(op, std::move(carried), local && k == 0, line, file)) return;
        continue;
      }
      // The size test catches a lone quote, which would otherwise pass as its own closing quote.
      if (op.size() < 2 || op.back() != kQuote) {
        s_.QuotesClosed = false;
        return;
      }
      for (std::size_t c = 1; c + 1 < op.size(); ++c) {
        const auto code = platform::CharTo1251(op[c]);
        if (!code) {
          s_.ValueInRange = false;
          return;
        }
        const bool first = c == 1;
        if (!AddByte(ByteToHex(*code), first ? std::move(carried) : std::u16string(),
                     first && local && k == 0, line, file)) {
          return;
        }
      }
    }
  }

  CompileState& s_;
};

// The name recorded for statements of an include file: the part of its path after the last "/".
std::u16string FileNameOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The caller sets CurrentFile first; CurrentLine then counts from 1 within the include file, so
// the two together name the line at which reading stopped.
void ReadIncludeFile(CompileState& s, StatementBuilder& builder, const std::u16string& path) {
  platform::TextLineReader reader(path);
  const std::u16string name = FileNameOf(path);
  s.IncludePaths.try_emplace(name, path);
  s.IncludesRead.push_back(path);
  std::u16string line;
  for (long long number = 1; reader.Next(line); ++number) {
    s.CurrentLine = ToInt16(number);
    LineTokens tokens = TokeniseLine(line);
    if (tokens.Mnemonic == u"include") {
      // Include files go one level deep, so a file cannot include itself without end.
      s.IncludeFailed = true;
      return;
    }
    builder.Add(std::move(tokens), s.CurrentLine, name);
    if (StopAfterStatement(s)) return;
  }
}

}  // namespace

std::u16string HexOfNumber(std::int32_t value) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Unsigned, so that the shift brings in zeros and the loop ends for negative values too: -1
  // gives FFFFFFFF.
  auto v = static_cast<std::uint32_t>(value);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  // Pads to two or four digits: 10 gives "0A", 300 gives "012C", and 0 gives "00" because the loop
  // runs at least once. Longer numbers are left as they are.
  if (digits.size() == 1 || digits.size() == 3) digits.insert(digits.begin(), u'0');
  return digits;
}

// "$1F" becomes "1F" unchecked, "10" becomes "0A" and a quoted A becomes "41"; what fits no rule
// is kept as written. `unencodable` is set but never cleared, so one flag can serve all operands
// of a line.
std::u16string NormaliseOperand(std::u16string_view operand, bool& unencodable) {
  if (operand.empty()) return {};
  if (operand.front() == u'$') return std::u16string(operand.substr(1));
  if (operand.size() == 3 && operand[0] == kQuote && operand[2] == kQuote) {
    if (const auto code = platform::CharTo1251(operand[1])) return HexOfNumber(*code);
    unencodable = true;
    return std::u16string(operand);
  }
  if (operand.front() >= u'0' && operand.front() <= u'9') {
    if (const auto value = platform::DecimalToInt32(operand)) return HexOfNumber(*value);
  }
  return std::u16string(operand);
}

// The first scan settles whether there is a label, because the second must know from its first
// character which field to fill. In "jmp x ; see: y" the semicolon comes first, so there is none.
LineTokens TokeniseLine(std::u16string_view line) {
  // The line has a label when a colon outside quotes comes before any semicolon outside quotes.
  bool hasLabel = false;
  {
    bool quoted = false;
    for (char16_t c : line) {
      if (c == kQuote)
        quoted = !quoted;
      else if (!quoted && (c == u':' || c == u';')) {
        hasLabel = c == u':';
        break;
      }
    }
  }

  LineTokens tokens;
  std::u16string operandText;
  // Points at the field being filled and moves from label to mnemonic to operand text. "x: mov ax,
  // 10" gives the label "x", the mnemonic "mov" and the operand text "ax,10", which is cut into
  // "ax" and "0A".
  std::u16string* field = hasLabel ? &tokens.Label : &tokens.Mnemonic;
  bool inQuotes = false;
  bool mnemonicBegun = false;
  bool labelDone = !hasLabel;
  // Runs of ordinary characters are taken whole; the rules only act on the characters between.
  const auto special = [](char16_t c) {
    return c == u';' || c == u':' || c == kQuote || c == u' ';
  };
  std::size_t i = 0;
  while (i < line.size()) {
    if (inQuotes) {
      // Up to the closing quote everything is kept, blanks too; any other character than the
      // blank begins the mnemonic once the label is done.
      const std::size_t close = std::min(line.find(kQuote, i), line.size());
      const std::u16string_view run = line.substr(i, close - i);
      field->append(run);
      if (labelDone && run.find_first_not_of(u' ') != std::u16string_view::npos)
        mnemonicBegun = true;
      i = close;
      if (i < line.size()) {
        field->push_back(kQuote);
        inQuotes = false;
        ++i;
      }
      continue;
    }
    const char16_t c = line[i];
    if (c == u';') break;  // the rest is a comment
    if (c == u':') {
      labelDone = true;
      field = &tokens.Mnemonic;
      ++i;
    } else if (c == kQuote) {
      field->push_back(c);
      inQuotes = true;
      ++i;
    } else if (c == u' ') {
      // A blank ends the mnemonic; every other blank outside quotes is dropped.
      if (mnemonicBegun && field != &operandText) {
        mnemonicBegun = false;
        field = &operandText;
      }
      ++i;
    } else {
      std::size_t end = i + 1;
      while (end < line.size() && !special(line[end])) ++end;
      field->append(line.substr(i, end - i));
      if (labelDone) mnemonicBegun = true;
      i = end;
    }
  }
  // The operand text cut at commas outside quotes, each piece normalised.
  const std::u16string_view text = operandText;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kQuote) {
      quoted = !quoted;
    } else if (text[i] == u',' && !quoted) {
      tokens.Operands.push_back(
          NormaliseOperand(text.substr(start, i - start), tokens.UnencodableCharacter));
      start = i + 1;
    }
  }
  // The last piece is added even when empty, so a line without operands has one empty operand, not
  // zero. Tests on the operand count, here and in Add, depend on this.
  tokens.Operands.push_back(NormaliseOperand(text.substr(start), tokens.UnencodableCharacter));
  return tokens;
}

// Only CR LF ends a line; a lone CR or LF stays inside it. Text that ends with CR LF yields a
// last, empty line. The views point into `text`, which must outlive them.
std::vector<std::u16string_view> SourceLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'\r' && text[i + 1] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

void BuildStatementList(std::u16string_view sourceText) {
  CompileState& s = State();
  s.SourceFileFound = true;
  s.IncludeFailed = false;
  s.Statements.Clear();
  s.IncludePaths.clear();
  s.IncludesRead.clear();
  s.Encodings.clear();
  s.LastGlobalLabel.clear();
  StatementBuilder builder(s);

  long long number = 0;
  const auto lines = SourceLines(sourceText);
  // Only a first estimate: strings in "db" and include files can make more statements than there
  // are lines.
  s.Statements.Items().reserve(std::min<std::size_t>(lines.size() + 16, INT16_MAX));
  for (std::u16string_view line : lines) {
    s.CurrentLine = ToInt16(++number);
    s.CurrentFile.clear();
    LineTokens tokens = TokeniseLine(line);
    if (tokens.Mnemonic == u"include") {
      if (tokens.Operands.size() != 1) {
        s.OperandsValid = false;
        return;
      }
      const std::u16string path = ResolveIncludePath(tokens.Operands[0]);
      if (!FileExists(path)) {
        s.SourceFileFound = false;
        // Records the path tried, though the file is missing. CurrentFile is still empty, so the
        // place reported is the include line in the main text.
        s.IncludePaths.try_emplace(tokens.Operands[0], path);
        return;
      }
      s.CurrentFile = tokens.Operands[0];
      s.IncludePaths.try_emplace(s.CurrentFile, path);
      ReadIncludeFile(s, builder, path);
      // On failure CurrentFile and CurrentLine keep pointing into the include file. Otherwise the
      // next turn sets both back to the main text, whose lines `number` counts separately.
      if (s.IncludeFailed || StopAfterStatement(s)) return;
      continue;
    }
    builder.Add(std::move(tokens), s.CurrentLine, u"");
    if (StopAfterStatement(s)) return;
  }
}

}  // namespace brisel
