#include "library/passes/BuildStatements.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "library/common/SlotTable.h"
#include "library/common/SourceHelpers.h"
#include "library/encoder/HexConvert.h"
#include "library/encoder/OperandFields.h"
#include "library/passes/LineCutter.h"
#include "library/passes/PassState.h"
#include "library/passes/Passes.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/files/TextNumber.h"

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling
namespace {

bool IsConditional(std::string_view mnemonic) {
  if (mnemonic.starts_with("jmp"sv) || mnemonic == "jcxz"sv) return false;
  return mnemonic.starts_with("j"sv) || mnemonic.starts_with("set"sv);
}

// Where a statement fails the compile ends: the result is settled, and the pass goes on only to
// find the source's other errors.
void Fail(PassState& s, ErrorCode code, ErrorPiece piece, std::string_view detail = {}) {
  RecordError(s, code, piece, detail);
  Settle(s);
}

// The two-digit texts of the byte values, for the statements of db strings.
constexpr auto kByteTexts = [] {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<char, 512> texts{};
  for (std::size_t b = 0; b < 256; ++b) {
    texts[2 * b] = digits[b >> 4];
    texts[2 * b + 1] = digits[b & 15];
  }
  return texts;
}();

std::string_view ByteText(std::uint8_t byte) {
  return {kByteTexts.data() + 2 * byte, 2};
}

// The code of the character at the start of `rest`, which it then drops: a byte is its own code;
// an escaped character has one only when it is U+0098.
std::optional<std::uint8_t> SourceCharCode(std::string_view& rest, bool escaped) {
  const platform::SourceChar c = platform::ReadSourceChar(rest, escaped);
  const std::optional<std::uint8_t> code =
      c.length == 1 ? static_cast<std::uint8_t>(rest[0]) : platform::CharTo1251(c.ch);
  rest.remove_prefix(c.length);
  return code;
}

class StatementBuilder {
 public:
  // `statements`: about how many statements the main text makes, for the table of bodies;
  // `escaped`: how the main text's characters are read.
  StatementBuilder(PassState& state, std::size_t statements, bool escaped)
      : s_(state),
        list_(state.Statements),
        bodies_(statements, 4, 16, kMostBodies),
        bodiesEscaped_(escaped) {}

  // `escaped` tells how to read the characters of `tokens`.
  void Add(const LineView& tokens, Int16 line, std::string_view file, bool escaped) {
    if (tokens.UnencodableCharacter) {
      s_.ValueInRange = false;
      // The literal that the code page cannot hold is left as it was written.
      const auto literal = std::find_if(
          tokens.Operands.begin(), tokens.Operands.end(), [escaped](std::string_view op) {
            const std::optional<char16_t> c = LiteralCharacter(op, escaped);
            return c && !platform::CharTo1251(*c);
          });
      if (literal == tokens.Operands.end())
        Fail(s_, ErrorCode::ValueOutOfRange, ErrorPiece::Operands);
      else
        Fail(s_, ErrorCode::ValueOutOfRange, ErrorPiece::Operand, *literal);
      return;
    }
    if (IsBlankStatement(tokens.Label, tokens.Mnemonic, tokens.Operands)) {
      list_.CountBlank(line, file);
      return;
    }
    Statement st;
    st.Line = line;
    st.File = list_.FileNumber(file);
    st.ShortForm = true;
    if (tokens.Label.starts_with('.')) {
      joined_.assign(s_.LastGlobalLabel).append(tokens.Label);
      st.Label = list_.Intern(joined_);
      st.LabelIsLocal = true;
    } else if (!tokens.Label.empty()) {
      st.Label = list_.Intern(tokens.Label);
      s_.LastGlobalLabel = tokens.Label;
    }

    if (tokens.Mnemonic == "db"sv) {
      AddData(tokens, st, escaped);
      return;
    }
    // A body's tokens depend on how its characters are read: the table holds the bodies read as
    // the main text's are.
    const BodyKey key = escaped == bodiesEscaped_ ? BodyKey::Of(tokens.Body) : BodyKey{};
    BodySlot* body = key.size == 0 ? nullptr : &bodies_[HashText(tokens.Body)];
    if (body != nullptr && body->Holds(key)) {
      list_.TakeTexts(st, body->texts, body->operands, !body->facts.hasReference);
      Append(st, body->facts);
      return;
    }
    if (IsConditional(tokens.Mnemonic)) {
      const bool set = tokens.Mnemonic.starts_with("set"sv);
      const TextId mnemonic = list_.Intern(set ? "set"sv : "j"sv);
      // Written with more than one operand the statement keeps none, so the encoder rejects it.
      if (tokens.Operands.size() == 1) {
        const std::string_view operands[] = {tokens.Mnemonic.substr(set ? 3 : 1),
                                             tokens.Operands[0]};
        list_.SetTexts(st, mnemonic, operands);
      } else {
        list_.SetTexts(st, mnemonic, std::span<const std::string_view>());
      }
      Append(st);
    } else {
      (void)ToInt16(static_cast<long long>(tokens.Operands.size()));  // at most 32767 of them
      list_.SetTexts(st, list_.Intern(tokens.Mnemonic), tokens.Operands);
      Append(st);
    }
    if (body != nullptr) {
      const Statement& added = list_.Items().back();
      *body = {key.first,          key.last, added.Texts,
               added.OperandCount, key.size, StatementList::FactsOf(added)};
    }
  }

 private:
  // Appends; a label already defined fails the compile, and the statement is kept without it.
  // `facts` for a statement whose texts are another's (see StatementList::Append).
  void Append(const Statement& st, std::optional<StatementList::TextFacts> facts = {}) {
    const auto append = [&](const Statement& added) {
      return facts ? list_.Append(added, *facts) : list_.Append(added);
    };
    if (append(st)) return;
    s_.SymbolDuplicated = true;
    Fail(s_, ErrorCode::SymbolDuplicated, ErrorPiece::Label, list_.LabelOf(st));
    Statement unlabelled = st;
    DropLabel(unlabelled);
    append(unlabelled);
  }

  // One db statement of the byte `operand`; only the first of a line carries the line's label.
  void AddByte(std::string_view operand, Statement& st) {
    const std::string_view operands[] = {operand};
    list_.SetTexts(st, list_.Intern("db"sv), operands);
    Append(st);
    DropLabel(st);
  }
  // The same for a byte written as its two digits (a string's character, a number): the
  // statements of one byte share their texts, kept by the byte's value.
  void AddByte(std::uint8_t byte, Statement& st) {
    Row& row = byteRows_[byte];
    if (row.texts == 0) {
      AddByte(ByteText(byte), st);
      const Statement& added = list_.Items().back();
      row = {added.Texts, StatementList::FactsOf(added)};
      return;
    }
    list_.TakeTexts(st, row.texts, 1, true);
    Append(st, row.facts);
    DropLabel(st);
  }

  static void DropLabel(Statement& st) {
    st.Label = 0;
    st.LabelIsLocal = false;
  }

  // Each operand of "db" becomes one statement, each character of a string one statement too; the
  // line's label goes to the first statement of the first operand, and is lost when that operand
  // is an empty string.
  void AddData(const LineView& tokens, Statement& st, bool escaped) {
    for (const std::string_view op : tokens.Operands) {
      if (!op.starts_with(kQuote)) {
        const auto byte = static_cast<std::uint8_t>(op.size() == 2 ? HexToValue(op) : 0);
        if (op.size() == 2 && IsHexNumber(op) && ByteText(byte) == op)
          AddByte(byte, st);
        else
          AddByte(op, st);
        continue;
      }
      if (op.size() < 2 || op.back() != kQuote) {
        s_.QuotesClosed = false;
        Fail(s_, ErrorCode::MissingQuote, ErrorPiece::Operand, op);
        return;
      }
      for (std::string_view rest = op.substr(1, op.size() - 2); !rest.empty();) {
        const std::optional<std::uint8_t> code = SourceCharCode(rest, escaped);
        if (!code) {
          s_.ValueInRange = false;
          Fail(s_, ErrorCode::ValueOutOfRange, ErrorPiece::Operand, op);
          return;
        }
        AddByte(*code, st);
      }
      DropLabel(st);
    }
  }

  // The texts of the statement that a body made last, by the body's hash: most
  // statements repeat one made before ("ret", "push es"), and take its text numbers without
  // interning them again. The slot holds the body's bytes and what the statement is given, so that
  // finding it reads neither the source nor the statement again. A body whose slot another has
  // taken, and one of more than 16 bytes, is cut anew. At most a few thousand bodies differ, and
  // the table stays small, so that it costs less than the interning that it saves.
  static constexpr std::size_t kMostBodies = 2048;
  static constexpr std::size_t kLongestBody = 16;
  // A body of at most 16 bytes, whole: its first and last eight bytes (which overlap in a body
  // shorter than 16), or its bytes and zeros in a shorter one, and its length.
  struct BodyKey {
    std::uint64_t first = 0, last = 0;
    std::uint8_t size = 0;  // 0 for no body, or one too long to keep

    static BodyKey Of(std::string_view body) {
      BodyKey key;
      if (body.empty() || body.size() > kLongestBody) return key;
      key.size = static_cast<std::uint8_t>(body.size());
      if (body.size() >= 8) {
        key.first = Load64(body.data());
        key.last = Load64(body.data() + body.size() - 8);
      } else {
        std::memcpy(&key.first, body.data(), body.size());
      }
      return key;
    }
  };
  // 24 bytes: the key's words, then its length beside what the statement is given.
  struct BodySlot {
    std::uint64_t first = 0, last = 0;
    std::uint32_t texts = 0;
    Int16 operands = 0;
    std::uint8_t size = 0;  // the key's; 0 in a free slot
    // Of the statement's texts; a row without a reference is shared.
    StatementList::TextFacts facts;

    bool Holds(const BodyKey& key) const {
      return ((first ^ key.first) | (last ^ key.last) | (size ^ key.size)) == 0;
    }
  };
  static_assert(sizeof(BodySlot) <= 24);
  // The texts of the statements of one db byte, once one is made (0 before).
  struct Row {
    std::uint32_t texts = 0;
    StatementList::TextFacts facts;
  };
  PassState& s_;
  StatementList& list_;
  std::string joined_;
  SlotTable<BodySlot> bodies_;
  bool bodiesEscaped_;  // the bodies of the table were read as escaped bytes
  std::array<Row, 256> byteRows_{};
};

// The name recorded for statements of an include file: the part of its path after the last "/",
// as the main text's bytes would write it.
std::string FileNameOf(const PassState& s, const std::u16string& path) {
  return MainTextBytes(s, std::u16string_view(path).substr(path.rfind(u'/') + 1));
}

// Lines of the file are reported under `operand`; a file that cannot be read, under the include
// line itself. A line of an include file ends at a CR, a LF or a CR LF, and a line end at the
// file's end starts no line of its own; a UTF-8 byte-order mark before the first line is not
// read. Its lines are cut as the main text's are, and share their bodies' texts with the main
// text's where both are read alike.
void ReadIncludeFile(PassState& s, StatementBuilder& builder, const std::u16string& path,
                     const std::string& operand) {
  std::string& bytes = s.IncludeTexts.emplace_back(platform::ReadFileBytes(path));
  s.IncludesRead.push_back(path);
  // Kept with its lone CRs made LFs: both end a line, and no line holds either.
  platform::MakeLoneReturnsFeeds(bytes);
  s.CurrentFile = operand;
  const std::string_view name = s.Statements.Keep(FileNameOf(s, path));
  s.IncludePaths.try_emplace(std::string(name), path);
  LineCutter lines(std::string_view(bytes).substr(platform::ByteOrderMarkSize(bytes)), false);
  for (long long number = 1; !lines.AtEnd(); ++number) {
    LineView tokens;
    const bool blank = lines.SkipBlankLine();
    if (!blank && !lines.Next(tokens)) break;
    s.CurrentLine = ToInt16(number);
    if (blank) {
      s.Statements.CountBlank(s.CurrentLine, name);
      continue;
    }
    if (tokens.Mnemonic == "include"sv) {
      s.IncludeFailed = true;
      Fail(s, ErrorCode::NestedInclude, ErrorPiece::Operands);
      continue;
    }
    builder.Add(tokens, s.CurrentLine, name, false);
  }
}

}  // namespace

void WriteHexOfNumber(std::int32_t value, std::string& out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto v = static_cast<std::uint32_t>(value);
  std::array<char, 8> digits{};  // written from the end
  std::size_t first = digits.size();
  do {
    digits[--first] = kDigits[v & 15];
    v >>= 4;
  } while (v != 0);
  if (const std::size_t count = digits.size() - first; count == 1 || count == 3)
    digits[--first] = '0';
  out.assign(digits.data() + first, digits.size() - first);
}

std::optional<char16_t> LiteralCharacter(std::string_view operand, bool escaped) {
  if (operand.size() < 3 || operand.front() != kQuote || operand.back() != kQuote)
    return std::nullopt;
  const platform::SourceChar c = platform::ReadSourceChar(operand.substr(1), escaped);
  if (c.length != operand.size() - 2) return std::nullopt;
  return c.ch;
}

void NormaliseOperand(std::string_view operand, bool& unencodable, std::string& out, bool escaped) {
  if (!operand.empty() && operand.front() == '$') {
    out.assign(operand.substr(1));
    return;
  }
  if (LiteralCharacter(operand, escaped)) {
    std::string_view character = operand.substr(1);
    if (const auto code = SourceCharCode(character, escaped)) {
      WriteHexOfNumber(*code, out);
      return;
    }
    unencodable = true;
  } else if (!operand.empty() && operand.front() >= '0' && operand.front() <= '9') {
    if (const auto value = platform::DecimalToInt32(operand)) {
      WriteHexOfNumber(*value, out);
      return;
    }
  }
  out.assign(operand);
}

std::string NormaliseOperand(std::string_view operand, bool& unencodable, bool escaped) {
  std::string out;
  NormaliseOperand(operand, unencodable, out, escaped);
  return out;
}

LineTokens TokeniseLine(std::string_view line, bool escaped) {
  LineTokens tokens;
  TokeniseLine(line, tokens, escaped);
  return tokens;
}

void TokeniseLine(std::string_view line, LineTokens& tokens, bool escaped) {
  tokens.Label.clear();
  tokens.Mnemonic.clear();
  tokens.OperandText.clear();
  tokens.UnencodableCharacter = false;
  // The line has a label when a colon outside quotes comes before any semicolon outside quotes.
  // Until that colon is seen the line is read as having none; what was read by then, mnemonic and
  // operand text, is the label (before the colon every blank outside quotes would be dropped).
  std::string& operandText = tokens.OperandText;
  std::string* field = &tokens.Mnemonic;
  bool inQuotes = false;
  bool mnemonicBegun = false;
  bool labelSeen = false;
  // Runs of ordinary characters are taken whole; the rules only act on the characters between.
  const auto special = [](char c) { return c == ';' || c == ':' || c == kQuote || c == ' '; };
  std::size_t i = 0;
  while (i < line.size()) {
    if (inQuotes) {
      // Up to the closing quote everything is kept, blanks too; any other character than the
      // blank begins the mnemonic.
      const std::size_t close = std::min(line.find(kQuote, i), line.size());
      const std::string_view run = line.substr(i, close - i);
      field->append(run);
      if (run.find_first_not_of(' ') != std::string_view::npos) mnemonicBegun = true;
      i = close;
      if (i < line.size()) {
        field->push_back(kQuote);
        inQuotes = false;
        ++i;
      }
      continue;
    }
    const char c = line[i];
    if (c == ';') break;  // the rest is a comment
    if (c == ':') {
      if (!labelSeen) {
        labelSeen = true;
        tokens.Label.assign(tokens.Mnemonic).append(operandText);
        tokens.Mnemonic.clear();
        operandText.clear();
        mnemonicBegun = false;
      }
      field = &tokens.Mnemonic;
      ++i;
    } else if (c == kQuote) {
      field->push_back(c);
      inQuotes = true;
      ++i;
    } else if (c == ' ') {
      // A blank ends the mnemonic; every other blank outside quotes is dropped.
      if (mnemonicBegun && field != &operandText) {
        mnemonicBegun = false;
        field = &operandText;
      }
      while (i < line.size() && line[i] == ' ') ++i;
    } else {
      std::size_t end = i + 1;
      while (end < line.size() && !special(line[end])) ++end;
      field->append(line.substr(i, end - i));
      mnemonicBegun = true;
      i = end;
    }
  }
  // The operand text cut at commas outside quotes, each piece normalised. The operand strings
  // of an earlier line are written over, so that their room is used again.
  const std::string_view text = operandText;
  std::size_t count = 0;
  const auto add = [&](std::string_view piece) {
    if (count == tokens.Operands.size()) tokens.Operands.emplace_back();
    NormaliseOperand(piece, tokens.UnencodableCharacter, tokens.Operands[count++], escaped);
  };
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kQuote) {
      quoted = !quoted;
    } else if (text[i] == ',' && !quoted) {
      add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  add(text.substr(start));
  tokens.Operands.resize(count);
}

std::vector<std::string_view> SourceLines(std::string_view text) {
  std::vector<std::string_view> lines;
  SourceLineReader reader(text);
  for (std::string_view line; reader.Next(line);) lines.push_back(line);
  return lines;
}

void BuildStatementList(PassState& s, std::string_view sourceText, bool escaped) {
  BuildStatementList(
      s, sourceText.size(), [sourceText] { return SourcePiece{sourceText}; }, escaped);
}

void BuildStatementList(PassState& s, std::size_t size, const NextPiece& nextPiece, bool escaped) {
  s.SourceFileFound = true;
  s.IncludeFailed = false;
  s.Statements.Clear();
  s.IncludePaths.clear();
  s.IncludesRead.clear();
  s.IncludeTexts.clear();
  s.Encodings.Clear();
  s.GivenValues.clear();
  s.LastGlobalLabel.clear();
  // Room for a statement every 16 characters, and lines are mostly longer; db strings and short
  // lines may need more, and the list grows then (see StatementList::Reserve for what unused
  // room costs).
  const std::size_t statements = std::min<std::size_t>(size / 16 + 64, INT16_MAX);
  s.Statements.Reserve(statements);
  StatementBuilder builder(s, statements, escaped);

  long long number = 0;
  // The statements keep copies of their texts: each piece is read here only.
  SourcePiece piece = nextPiece();
  LineCutter lines(piece.bytes, escaped);
  for (LineView tokens;;) {
    // A piece before the last ends with its last line's LF: the next line is the next piece's.
    if (lines.AtEnd() && !piece.last) [[unlikely]] {
      piece = nextPiece();
      lines.GoOn(piece.bytes);
    }
    // Blank lines are only counted: most of a program's lines are comments and empty lines.
    const bool blank = lines.SkipBlankLine();
    if (!blank && !lines.Next(tokens)) break;
    s.CurrentLine = ToInt16(++number);
    s.CurrentFile.clear();
    if (blank) {
      s.Statements.CountBlank(s.CurrentLine, {});
      continue;
    }
    if (tokens.Mnemonic == "include"sv) {
      if (tokens.Operands.size() != 1) {
        s.OperandsValid = false;
        Fail(s, ErrorCode::BadOperands, ErrorPiece::Operands);
        continue;
      }
      const std::string operand(tokens.Operands[0]);
      const std::u16string path =
          FindIncludeFile(platform::DecodeSourceBytes(operand, escaped), s.IncludeFolders);
      if (!FileExists(path)) {
        s.SourceFileFound = false;
        s.IncludePaths.try_emplace(operand, path);
        Fail(s, ErrorCode::FileNotFound, ErrorPiece::Operands);
        continue;
      }
      s.IncludePaths.try_emplace(operand, path);
      try {
        ReadIncludeFile(s, builder, path, operand);
      } catch (const platform::FileError& e) {
        // The file ends the compile as a fault of its own; the lines after it are still read.
        s.LastFileFault = {e.what(), e.action == platform::FileError::Action::Write};
        const bool tooLarge = dynamic_cast<const platform::FileTooLarge*>(&e) != nullptr;
        SettleFault(s, tooLarge ? FaultKind::Limit : FaultKind::FileIo);
      }
      continue;
    }
    builder.Add(tokens, s.CurrentLine, {}, escaped);
  }
}

}  // namespace brisel
