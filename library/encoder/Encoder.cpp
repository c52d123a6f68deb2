#include "library/encoder/Encoder.h"

#include <algorithm>

#include "library/common/TextMap.h"
#include "library/encoder/InstructionTable.h"
#include "library/encoder/OperandFields.h"

namespace brisel {
namespace {

constexpr std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The operands of a statement as its signature sees them: the second blank-separated piece of the
// trimmed text, cut at commas. Only the first three take part in matching by class; every operand
// counts, and the class of the last one decides OperandSyntaxValid.
struct SignatureOperands {
  static constexpr std::size_t kMatched = 3;
  std::array<std::string_view, kMatched> text{};
  std::array<OperandClass, kMatched> cls{};
  std::size_t count = 0;
  bool classified = false;  // false when the text has no blank: nothing was classified
  OperandClass lastClass = OperandClass::None;
};

SignatureOperands ReadSignatureOperands(std::string_view trimmed) {
  SignatureOperands ops;
  const std::size_t blank = trimmed.find(' ');
  if (blank == std::string_view::npos) {
    ops.count = 1;  // the signature is the text and a blank: one empty operand
    return ops;
  }
  std::string_view piece = trimmed.substr(blank + 1);
  piece = piece.substr(0, piece.find(' '));
  ops.classified = true;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = piece.find(',', start);
    const std::string_view op =
        piece.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const OperandClass c = ClassOf(op);
    if (ops.count < SignatureOperands::kMatched) {
      ops.text[ops.count] = op;
      ops.cls[ops.count] = c;
    }
    ++ops.count;
    ops.lastClass = c;
    if (comma == std::string_view::npos) return ops;
    start = comma + 1;
  }
}

// A form matches when, under some class mask, every operand equals its word: the first three either
// as written or by class, any further one as written.
bool Matches(const PreparedForm& form, const SignatureOperands& ops) {
  if (form.Words.size() != ops.count) return false;
  for (std::size_t k = 0; k < ops.count; ++k) {
    const FormWord& word = form.Words[k];
    const bool byClass = word.Class != OperandClass::None && ops.cls[k] == word.Class;
    if (!byClass && !SameText(ops.text[k], word.Text)) return false;
  }
  return true;
}

struct Search {
  int entry = -1;
  const PreparedForm* form = nullptr;
  bool classified = false;
  bool lastHasClass = false;
  // An operand that matched a class word of the form by its spelling ("r8" written as an
  // operand), not by its class: it has no field to give.
  bool spelledClassWord = false;
  bool trailingPiece = false;  // a further blank-separated piece after the operands
};

Search FindForm(std::string_view text, std::string_view trimmed) {
  Search search;
  const std::string_view mnemonic = text.substr(0, text.find(' '));
  search.entry = Table().Find(mnemonic);
  if (search.entry < 0) return search;
  const SignatureOperands ops = ReadSignatureOperands(trimmed);
  search.classified = ops.classified;
  if (const std::size_t blank = trimmed.find(' '); blank != std::string_view::npos) {
    search.trailingPiece = trimmed.find(' ', blank + 1) != std::string_view::npos;
  }
  search.lastHasClass = ops.lastClass != OperandClass::None;
  // Forms have at most three words, so a statement with more operands matches none.
  if (ops.count > SignatureOperands::kMatched) return search;
  for (const PreparedForm& form : Table().Prepared(search.entry)) {
    if (Matches(form, ops)) {
      search.form = &form;
      for (std::size_t k = 0; k < ops.count; ++k) {
        const OperandClass word = form.Words[k].Class;
        if (word != OperandClass::None && ops.cls[k] != word) search.spelledClassWord = true;
      }
      break;
    }
  }
  return search;
}

EncodedBytes FillPattern(const PreparedForm& form, std::string_view trimmed, bool& memoryValid) {
  const bool emptyForm = form.Words.size() == 1 && form.Words[0].Text.empty();
  if (emptyForm) return PatternBytes(form.Runs, {});
  const std::size_t blank = trimmed.find(' ');
  const std::string_view operandText =
      blank == std::string_view::npos ? std::string_view{} : trimmed.substr(blank + 1);
  std::array<BitString, 3> fields{};
  if (form.Words.size() > 1) {
    std::array<std::string_view, 3> operands{};
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
      const std::size_t comma = operandText.find(',', start);
      if (count < operands.size()) {
        operands[count] =
            operandText.substr(start, comma == std::string_view::npos ? comma : comma - start);
      }
      if (comma == std::string_view::npos) {
        ++count;
        break;
      }
      start = comma + 1;
    }
    const auto fieldOf = [&](std::size_t k) {
      return k < form.Words.size() ? OperandField(operands[k], form.Words[k].Class, memoryValid)
                                   : BitString{};
    };
    fields[0] = fieldOf(0);
    fields[1] = fieldOf(1);
    if (count == 3) fields[2] = fieldOf(2);
  } else {
    fields[0] = OperandField(operandText, form.Words[0].Class, memoryValid);
  }
  const std::array<std::string_view, 3> views = {fields[0].View(), fields[1].View(),
                                                 fields[2].View()};
  return PatternBytes(form.Runs, views);
}

}  // namespace

EncodedBytes PatternBytes(std::span<const PatternRun> runs,
                          std::span<const std::string_view> fields) {
  // Bits beyond what a bit string holds are dropped, as a bit string would drop them.
  constexpr std::size_t kMostBits = BitString::kCapacity;
  std::array<std::uint8_t, EncodedBytes::kCapacity> bytes{};
  std::size_t bit = 0;
  const auto put = [&](bool one) {
    if (one && bit < kMostBits) bytes[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    ++bit;
  };
  const auto putChars = [&](std::string_view chars) {
    for (const char c : chars) put(c == '1');
  };
  std::array<std::size_t, 3> used{};
  for (const PatternRun& run : runs) {
    if (run.letter == PatternRun::kFixed || fields.empty()) {
      for (unsigned i = run.length; i-- > 0;) put((run.bits >> i) & 1);
      continue;
    }
    const std::string_view field = fields[run.letter];
    std::size_t& next = used[run.letter];
    // A letter without a character of the field is left out.
    const std::size_t taken = std::min<std::size_t>(run.length, field.size() - next);
    putChars(field.substr(next, taken));
    next += taken;
    if (run.lastOfLetter) {
      putChars(field.substr(next));
      next = field.size();
    }
  }
  // A chunk is cut only where it starts before the last bit; a short last chunk gets zeros.
  const std::size_t size = std::min(bit, kMostBits);
  EncodedBytes out;
  for (std::size_t i = 0; i + 1 < size; i += 8) out.Push(bytes[i / 8]);
  return out;
}

Encoding Encode(std::string_view text) {
  Encoding e;
  const std::string_view trimmed = Trim(text);
  const Search search = FindForm(text, trimmed);
  if (search.entry < 0) return e;
  e.InstructionKnown = true;
  if (search.classified) e.OperandSyntaxValid = search.lastHasClass;
  if (search.form == nullptr) {
    // An operand without a class where none is taken ("nop x") is a fault of its syntax, not of
    // the combination.
    const auto forms = Table().Prepared(search.entry);
    const bool takesNoOperands =
        std::all_of(forms.begin(), forms.end(), [](const PreparedForm& form) {
          return form.Words.size() == 1 && form.Words[0].Text.empty();
        });
    if (takesNoOperands && search.classified && !search.lastHasClass) e.OperandsValid = true;
    return e;
  }
  // Only the last operand's class speaks through the flag; a class word spelled as an earlier
  // operand would otherwise pass with its field missing from the bytes. Likewise a blank after the
  // operands: the form was found without what follows it, but the fields are read with it.
  if (search.spelledClassWord || search.trailingPiece) e.OperandSyntaxValid = false;
  e.Matched = true;
  e.Form = search.form;
  e.Bytes = FillPattern(*search.form, trimmed, e.MemorySyntaxValid);
  e.OperandsValid = !e.Bytes.Empty();
  return e;
}

Encoding EncodeSameShape(const Encoding& shape, std::string_view text) {
  Encoding e = shape;
  e.MemorySyntaxValid = true;
  e.Bytes = FillPattern(*shape.Form, Trim(text), e.MemorySyntaxValid);
  e.OperandsValid = !e.Bytes.Empty();
  return e;
}

std::optional<ValueFields> FindValueFields(const Encoding& shape,
                                           std::span<const std::string_view> operands) {
  if (shape.Form == nullptr || !shape.OperandsValid) return std::nullopt;
  const PreparedForm& form = *shape.Form;
  const std::size_t count = form.Words.size();
  if (operands.size() != count || count > 3 || (count == 1 && form.Words[0].Text.empty()))
    return std::nullopt;
  std::array<std::size_t, 3> lengths{};
  std::array<int, 3> slot{-1, -1, -1};   // of the operand's field in `out`
  std::array<std::size_t, 3> skipped{};  // characters of the operand's field before its value
  ValueFields out;
  for (std::size_t k = 0; k < count; ++k) {
    const FormWord& word = form.Words[k];
    if (word.Class == OperandClass::None && IsHexNumber(word.Text)) return std::nullopt;
    bool memoryValid = true;
    lengths[k] = OperandField(operands[k], word.Class, memoryValid).Size();
    const bool immediate = word.Class == OperandClass::I8 || word.Class == OperandClass::I16;
    // Memory whose field ends with its digits (a direct address, a displacement after base
    // registers): the mod and r/m bits, then the digits' eight or sixteen.
    constexpr std::size_t kModRm = 5;
    const std::optional<std::string_view> digits =
        word.Class == OperandClass::M8 || word.Class == OperandClass::M16
            ? MemoryValueDigits(operands[k])
            : std::nullopt;
    const bool address = digits && memoryValid && lengths[k] == kModRm + 4 * digits->size();
    if ((immediate && lengths[k] > 0) || address) {
      slot[k] = out.count;
      skipped[k] = address ? kModRm : 0;
      out.fields[out.count++] = {static_cast<std::uint8_t>(k),
                                 static_cast<std::uint8_t>(lengths[k] - skipped[k]),
                                 address,
                                 0,
                                 {}};
    }
  }
  if (out.count == 0) return std::nullopt;
  // The runs are walked as PatternBytes fills them; past its capacity a character is dropped.
  constexpr std::size_t kMostBits = BitString::kCapacity;
  std::size_t bit = 0;
  std::array<std::size_t, 3> used{};
  bool fits = true;
  const auto place = [&](std::size_t letter, std::size_t characters) {
    // The characters of the value among those placed here, and where the first of them lands.
    const std::size_t from = std::max(used[letter], skipped[letter]);
    const std::size_t to = std::min(used[letter] + characters, lengths[letter]);
    const std::size_t at = bit + (from - used[letter]);
    if (slot[letter] >= 0 && from < to && at < kMostBits) {
      ValueFields::Field& field = out.fields[static_cast<std::size_t>(slot[letter])];
      const auto kept = static_cast<std::uint8_t>(std::min(to - from, kMostBits - at));
      ValueFields::Run* last = field.runCount > 0 ? &field.runs[field.runCount - 1] : nullptr;
      if (last != nullptr && last->bit + last->count == at) {
        last->count = static_cast<std::uint8_t>(last->count + kept);
      } else if (field.runCount < ValueFields::Field::kMostRuns) {
        field.runs[field.runCount++] = {static_cast<std::uint8_t>(at), kept};
      } else {
        fits = false;
      }
    }
    bit += characters;
    used[letter] += characters;
  };
  for (const PatternRun& run : form.Runs) {
    if (run.letter == PatternRun::kFixed) {
      bit += run.length;
      continue;
    }
    const std::size_t letter = run.letter;
    place(letter, std::min<std::size_t>(run.length, lengths[letter] - used[letter]));
    if (run.lastOfLetter) place(letter, lengths[letter] - used[letter]);
  }
  if (!fits) return std::nullopt;
  return out;
}

std::optional<Encoding> PatchValueFields(const Encoding& shape, const ValueFields& fields,
                                         std::span<const std::string_view> operands) {
  Encoding e = shape;
  for (std::size_t f = 0; f < fields.count; ++f) {
    const ValueFields::Field& field = fields.fields[f];
    const std::string_view op = operands[field.operand];
    const std::optional<std::string_view> digits =
        field.address ? MemoryValueDigits(op) : std::optional(op);
    if (!digits) return std::nullopt;
    const ImmediateBits value = ImmediateValue(*digits);
    if (value.length != field.length) return std::nullopt;
    unsigned left = value.length;  // characters not yet written, the lowest bits of the value
    for (std::size_t r = 0; r < field.runCount; ++r) {
      const ValueFields::Run& run = field.runs[r];
      left -= run.count;
      e.Bytes.SetBits(run.bit, run.count, value.bits >> left);
    }
  }
  return e;
}

FormMatch MatchForm(std::string_view text) {
  const Search search = FindForm(text, Trim(text));
  return {search.form != nullptr, search.classified, search.lastHasClass};
}

}  // namespace brisel
