/*
 * Looks through one line of source for known slips and returns hints with their columns. TrapNotes
 * works on a copy of the line in which tabs outside quotes have become blanks, and has LineParts
 * cut it into mnemonic and operands. Notes then checks the mnemonic and the operands one by one,
 * going into the terms of a bracketed operand. The checks compare lower-cased text with fixed word
 * lists, or ask the caller's context whether a word is a mnemonic or a label. Notes views the copy
 * and refers to the context, so both must outlive it. Take comes last, since it moves the
 * collected notes out.
 */
#include "library/driver/TrapNotes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "library/driver/LineParts.h"
#include "platform/files/CodePage.h"

namespace brisel {
namespace {

using platform::ToUtf8;

constexpr std::array<std::u16string_view, 22> kRegisters = {
    u"al", u"cl", u"dl", u"bl", u"ah", u"ch", u"dh", u"bh", u"ax", u"cx", u"dx",
    u"bx", u"sp", u"bp", u"si", u"di", u"es", u"cs", u"ss", u"ds", u"fs", u"gs"};
// The instruction definitions have no entry for rb, org or include, so isMnemonic alone would miss
// these words.
constexpr std::array<std::u16string_view, 5> kDirectives = {u"db", u"dw", u"rb", u"org",
                                                            u"include"};
// The endings that follow j and set. The instruction table holds one entry for each of the two
// families, with the condition as an operand (cc), so words such as jnz and setz are recognised
// through this list.
constexpr std::array<std::u16string_view, 30> kConditions = {
    u"o",  u"no", u"b",  u"c",   u"nae", u"ae",  u"nb", u"nc", u"e", u"z",
    u"ne", u"nz", u"be", u"na",  u"a",   u"nbe", u"s",  u"ns", u"p", u"pe",
    u"np", u"po", u"l",  u"nge", u"ge",  u"nl",  u"le", u"ng", u"g", u"nle"};
// A prefix written apart from its instruction, and the spelling of the joined mnemonic.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 5> kPrefixes = {
    {{u"rep", u"rep"},
     {u"repe", u"repe"},
     {u"repz", u"repe"},
     {u"repne", u"repne"},
     {u"repnz", u"repne"}}};

// The comparison is exact and the lists are lower case, so a caller lowers the word first where
// upper case should match too.
template <std::size_t N>
bool OneOf(std::u16string_view word, const std::array<std::u16string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsNameChar(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
         c == u'.';
}

// Changes ASCII letters alone, one for one, so the result has the length of `text` and a position
// in one is the same position in the other. Operand depends on this when it tests the lowered text
// and then cuts the line.
std::u16string Lower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

bool AllHexDigits(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsHexDigit);
}
// The rule on the first character keeps numbers such as 10 or 0ffh from being taken for names. A
// dot may stand anywhere, which lets local labels through.
bool IsName(std::u16string_view text) {
  return !text.empty() && !IsDigit(text.front()) &&
         std::all_of(text.begin(), text.end(), IsNameChar);
}

// Strips blanks from both ends of the range [begin, end) of `line`. The column counts from 1 at
// the start of the whole line, not of the range, so it can go into a note as it is. A range of
// blanks gives an empty text.
Spot Trimmed(std::u16string_view line, std::size_t begin, std::size_t end) {
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  return {line.substr(begin, end - begin), static_cast<int>(begin) + 1};
}

// Where the statement's code ends: at the first semicolon outside quotes.
std::size_t CodeEnd(std::u16string_view line) {
  // A quote that is not closed stays open to the end of the line, so a semicolon after it does not
  // start a comment.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'"') quoted = !quoted;
    if (line[i] == u';' && !quoted) return i;
  }
  return line.size();
}

// The pieces of `text` between `first` and `end` cut at `separator` outside quotes.
std::vector<Spot> Split(std::u16string_view line, std::size_t first, std::size_t end,
                        char16_t separator) {
  std::vector<Spot> pieces;
  bool quoted = false;
  std::size_t start = first;
  // The loop runs one step past the last character so that the final piece is closed too: n
  // separators give n + 1 pieces, and an empty range gives one empty piece. `end` may be the
  // length of the line, so it is tested before line[i] is read.
  for (std::size_t i = first; i <= end; ++i) {
    if (i < end && line[i] == u'"') quoted = !quoted;
    if (i == end || (line[i] == separator && !quoted)) {
      pieces.push_back(Trimmed(line, start, i));
      start = i + 1;
    }
  }
  return pieces;
}

// The text in quotes, after `prefix` (an ASCII character, or none). Built by appending: GCC 12
// warns of an overlap that cannot happen in the same text made with operator+ at -O3.
std::string Quoted(std::u16string_view text, char prefix = '\0') {
  std::string quoted(1, '\'');
  if (prefix != '\0') quoted += prefix;
  quoted += ToUtf8(text);
  quoted += '\'';
  return quoted;
}

class Notes {
 public:
  Notes(std::u16string_view line, const TrapContext& context) : line_(line), context_(context) {}

  std::vector<TrapNote> Take() {
    // Notes are added check by check, not from left to right. The stable sort keeps those at the
    // same column in the order in which they were found.
    std::stable_sort(notes_.begin(), notes_.end(),
                     [](const TrapNote& a, const TrapNote& b) { return a.column < b.column; });
    return std::move(notes_);
  }

  void Add(int column, std::string text) { notes_.push_back({column, std::move(text)}); }

  // Expects a lower-case word. For jnz the j is cut off and nz is looked up among the conditions;
  // setnz is treated the same way after its three letters. The context's functions may be empty,
  // and calling an empty std::function throws, hence the test before each call.
  bool IsKnownWord(std::u16string_view word) const {
    if (OneOf(word, kDirectives) || (context_.isMnemonic && context_.isMnemonic(word))) return true;
    if (word.starts_with(u"set")) return OneOf(word.substr(3), kConditions);
    return word.starts_with(u"j") && (OneOf(word.substr(1), kConditions) || word == u"jcxz");
  }
  bool IsLabel(std::u16string_view name) const {
    return context_.isLabel && context_.isLabel(name);
  }

  void Mnemonic(const Spot& mnemonic, std::u16string_view operands) {
    const std::u16string lower = Lower(mnemonic.text);
    // The hint is given only if the lower-case word exists: MOV leads to mov, while an unknown
    // word in capitals gets no note, as lower case would not help it.
    if (lower != mnemonic.text && IsKnownWord(lower)) {
      Add(mnemonic.column,
          "mnemonics are lower case: write " + Quoted(lower) + ", not " + Quoted(mnemonic.text));
    }
    // Builds the joined word and offers it only if it is known. With "repz cmpsb" the prefix repz
    // maps to repe, the first word of the operands is cmpsb, and repe_cmpsb is a mnemonic. With
    // "rep mov" the result would be rep_mov, which is none, so no note is made.
    for (const auto& [prefix, joined] : kPrefixes) {
      if (lower != prefix || operands.empty()) continue;
      const std::u16string_view word = operands.substr(0, operands.find_first_of(u" ,\t"));
      const std::u16string instruction = std::u16string(joined) + u"_" + Lower(word);
      if (!IsKnownWord(instruction)) continue;
      Add(mnemonic.column, "a prefix is one word with its instruction, joined by '_': write " +
                               Quoted(instruction) + ", not " +
                               Quoted(std::u16string(mnemonic.text) + u" " + std::u16string(word)));
    }
  }

  void Operand(const Spot& operand) {
    const std::u16string_view text = operand.text;
    const std::u16string lower = Lower(text);
    // A bracketed operand is checked term by term and returns early, because numbers are spelled
    // differently inside brackets and the checks below would give the wrong advice.
    if ((lower.starts_with(u"b[") || lower.starts_with(u"w[")) && text.ends_with(u"]")) {
      // Skips the size letter and the bracket. For w[bx+10h] at column 8 this gives index 9; the
      // text has 9 characters, so the range ends at 15, where the closing bracket stands. The
      // terms are bx at column 10 and 10h at column 13.
      const std::size_t open = static_cast<std::size_t>(operand.column - 1) + 2;
      for (const Spot& term : Split(line_, open, open + text.size() - 3, u'+')) Term(term);
      return;
    }
    UpperRegister(operand);
    // A label already written with '@' is not a name by IsName and passes without a note. Register
    // spellings are left out first, so a label called like a register does not turn the register
    // into a slip.
    if (IsName(text) && !OneOf(lower, kRegisters) && IsLabel(text)) {
      Add(operand.column,
          Quoted(text) + " is a label: its address is written " + Quoted(text, '@'));
    }
    if (const auto digits = ForeignHex(text)) {
      Add(operand.column, "hexadecimal numbers start with '$': write " + Quoted(*digits, '$') +
                              ", not " + Quoted(text));
    }
    Negative(operand);
  }

  void Term(const Spot& term) {
    const std::u16string_view text = term.text;
    UpperRegister(term);
    std::optional<std::u16string_view> digits = ForeignHex(text);
    // The '$' that a number needs outside brackets is itself the slip inside them: $10 is to be
    // written 10 here.
    if (!digits && text.starts_with(u"$") && AllHexDigits(text.substr(1))) digits = text.substr(1);
    if (digits) {
      Add(term.column, "inside brackets numbers are hexadecimal digits alone: write " +
                           Quoted(*digits) + ", not " + Quoted(text));
    }
    if (IsName(text) && !OneOf(Lower(text), kRegisters) && IsLabel(text)) {
      Add(term.column, Quoted(text) + " is a label: its address is written " + Quoted(text, '@'));
    }
  }

  void UpperRegister(const Spot& piece) {
    const std::u16string lower = Lower(piece.text);
    if (lower != piece.text && OneOf(lower, kRegisters)) {
      Add(piece.column,
          "registers are lower case: write " + Quoted(lower) + ", not " + Quoted(piece.text));
    }
  }

  // The digits of 0x10 or 10h, written as other assemblers have them.
  static std::optional<std::u16string_view> ForeignHex(std::u16string_view text) {
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') &&
        AllHexDigits(text.substr(2))) {
      return text.substr(2);
    }
    // The first character must be a digit, so the registers ah, bh, ch and dh, which are
    // hexadecimal letters with an h behind, are not read as numbers. 0ffh gives 0ff.
    if (text.size() > 1 && IsDigit(text[0]) && (text.back() == u'h' || text.back() == u'H') &&
        AllHexDigits(text.substr(0, text.size() - 1))) {
      return text.substr(0, text.size() - 1);
    }
    return std::nullopt;
  }

  // The value of a decimal number or of $ and hexadecimal digits, when it is one.
  static std::optional<long> NumberValue(std::u16string_view text) {
    const bool hex = text.starts_with(u"$");
    const std::u16string_view digits = hex ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    if (hex ? !AllHexDigits(digits) : !std::all_of(digits.begin(), digits.end(), IsDigit))
      return std::nullopt;
    return std::stol(ToUtf8(digits), nullptr, hex ? 16 : 10);
  }

  void Negative(const Spot& piece) {
    if (!piece.text.starts_with(u"-")) return;
    // What follows the minus may be decimal or start with '$'. If it is neither, or is zero, there
    // is no value to rewrite and no note.
    const std::optional<long> value = NumberValue(piece.text.substr(1));
    if (!value || *value == 0) return;
    std::string text = "negative numbers are not accepted: ";
    if (*value > 0x8000) {
      text += Quoted(piece.text) + " is below -32768 and fits in no operand";
    } else {
      // The replacement is the two's complement. -1 gives $FFFF or $FF; -200 gives $FF38 and no
      // byte, since a byte reaches down to -128. The byte text is formatted before that test: for
      // larger values the difference is negative and prints as a full-width long, which the 24
      // characters still hold.
      char word[24], byte[24];
      std::snprintf(word, sizeof word, "$%04lX", 0x10000 - *value);
      std::snprintf(byte, sizeof byte, "$%02lX", 0x100 - *value);
      text += "write " + Quoted(piece.text) + " as '" + word + "' (a word)";
      if (*value <= 0x80) text += std::string(" or '") + byte + "' (a byte)";
    }
    Add(piece.column, text);
  }

 private:
  std::u16string_view line_;
  const TrapContext& context_;
  std::vector<TrapNote> notes_;
};

}  // namespace

std::vector<TrapNote> TrapNotes(std::u16string_view original, const TrapContext& context) {
  const std::size_t end = CodeEnd(original);
  // The rest is read as the writer meant it: with the tabs as blanks.
  std::u16string line(original);
  // Notes views `line`, so it sees the blanks written below. They replace tabs one for one, which
  // keeps the length, the value of `end` and the columns as they were.
  Notes notes(line, context);
  bool quoted = false;
  std::optional<std::size_t> tab;
  for (std::size_t i = 0; i < end; ++i) {
    if (line[i] == u'"') quoted = !quoted;
    if (line[i] == u'\t' && !quoted) {
      // One note covers the whole line, at its first tab, though the later tabs are replaced as
      // well.
      if (!tab) tab = i;
      line[i] = u' ';
    }
  }
  if (tab) {
    notes.Add(static_cast<int>(*tab) + 1,
              "a tab does not separate the parts of a statement: use blanks");
  }

  const LineParts parts(line);
  if (!parts.HasMnemonic()) return notes.Take();
  const Spot mnemonic = parts.Mnemonic();
  notes.Mnemonic(mnemonic, parts.Operands().text);
  // After a separate prefix the operand text is really an instruction with its own operands.
  // Checking it as operands could, for example, take the instruction's name for a label, so the
  // work ends with the mnemonic's notes.
  const bool prefixed = std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](const auto& prefix) {
    return Lower(mnemonic.text) == prefix.first;
  });
  if (parts.Operands().text.empty() || prefixed) return notes.Take();

  const std::vector<Spot>& operands = parts.OperandList();
  for (const Spot& operand : operands) notes.Operand(operand);
  // The note stands at the second value, the first one too many.
  if (Lower(mnemonic.text) == u"dw" && operands.size() > 1) {
    notes.Add(operands[1].column, "dw takes one value: write a dw line for each value");
  }
  return notes.Take();
}

}  // namespace brisel
