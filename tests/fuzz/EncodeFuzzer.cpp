// Fuzzes the encoder with arbitrary statement texts: the input bytes as they are (a file's bytes),
// and read as UTF-8 made the bytes of a text handed over as characters. Besides not crashing,
// Encode, EncodeStatement and CanEncode must keep what Encoder.h says of them: Encode touches no
// state and gives what EncodeStatement leaves, the flags are set afresh, CanEncode touches no flag
// but OperandSyntaxValid and answers whether a form matched, an accepted statement has at most
// six bytes and is one whole instruction, and other digits patched into a matched text's value
// fields give what encoding that text by its shape gives.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
#include "library/encoder/OperandFields.h"
#include "platform/files/CodePage.h"
#include "tests/fuzz/InstructionLength.h"
#include "tests/reference/EncoderWithFlags.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "encode fuzzer: broken promise: %s\n", what);
  std::abort();
}

struct Flags {
  bool instructionKnown;
  bool operandsValid;
  bool memorySyntaxValid;
  bool operandSyntaxValid;
  bool operator==(const Flags&) const = default;
};

Flags Read() {
  const brisel::CompileState& s = brisel::State();
  return {s.InstructionKnown, s.OperandsValid, s.MemorySyntaxValid, s.OperandSyntaxValid};
}

void Set(const Flags& f) {
  brisel::CompileState& s = brisel::State();
  s.InstructionKnown = f.instructionKnown;
  s.OperandsValid = f.operandsValid;
  s.MemorySyntaxValid = f.memorySyntaxValid;
  s.OperandSyntaxValid = f.operandSyntaxValid;
}

struct Result {
  std::vector<std::uint8_t> bytes;
  Flags flags;
  bool operator==(const Result&) const = default;
};

std::vector<std::uint8_t> BytesOf(const brisel::EncodedBytes& encoded) {
  Require(encoded.Size() <= brisel::EncodedBytes::kCapacity, "the byte count is in bounds");
  return {encoded.Span().begin(), encoded.Span().end()};
}

Result EncodeAfter(std::string_view text, const Flags& before) {
  Set(before);
  const brisel::EncodedBytes encoded = brisel::EncodeStatement(text);
  return {BytesOf(encoded), Read()};
}

// The operands of a text that cuts into them: the mnemonic, one blank, operands between commas,
// none with a blank in it. Null for any other text.
std::optional<std::vector<std::string_view>> CutOperands(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos || text.find(' ', blank + 1) != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string_view> operands;
  for (std::size_t start = blank + 1;;) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    operands.push_back(text.substr(start, comma - start));
    if (comma == text.size()) return operands;
    start = comma + 1;
  }
}

// The digits with every one of them made another (0 to F, 1 to E, ...; a letter that is no digit
// stays).
std::string OtherDigits(std::string_view digits) {
  std::string out(digits);
  for (char& c : out) {
    const std::string_view hex = "0123456789ABCDEF";
    if (const std::size_t at = hex.find(c); at != std::string_view::npos) c = hex[15 - at];
  }
  return out;
}

// Where a matched text has value fields (immediates, a memory operand's address or displacement),
// other digits of the same count patched into its bytes give what encoding the text with those
// digits by its shape gives.
void CheckValueFields(std::string_view text) {
  const brisel::Encoding sized = brisel::Encode(text);
  const std::optional<std::vector<std::string_view>> operands = CutOperands(text);
  if (!sized.Matched || !operands) return;
  const std::optional<brisel::ValueFields> fields = brisel::FindValueFields(sized, *operands);
  if (!fields) return;
  std::vector<std::string> written(operands->begin(), operands->end());
  for (std::size_t f = 0; f < fields->count; ++f) {
    const brisel::ValueFields::Field& field = fields->fields[f];
    const std::string_view op = (*operands)[field.operand];
    const std::optional<std::string_view> digits =
        field.address ? brisel::MemoryValueDigits(op) : std::optional(op);
    Require(digits.has_value(), "a value field's operand has its digits");
    const auto at = static_cast<std::size_t>(digits->data() - op.data());
    written[field.operand] = std::string(op.substr(0, at)) + OtherDigits(*digits) +
                             std::string(op.substr(at + digits->size()));
  }
  std::string other(text.substr(0, text.find(' ') + 1));
  std::vector<std::string_view> views;
  for (std::size_t k = 0; k < written.size(); ++k) {
    other += (k == 0 ? "" : ",") + written[k];
    views.push_back(written[k]);
  }
  const std::optional<brisel::Encoding> patched = brisel::PatchValueFields(sized, *fields, views);
  Require(patched.has_value(), "digits of the same count patch");
  const brisel::Encoding same = brisel::EncodeSameShape(sized, other);
  Require(std::ranges::equal(patched->Bytes.Span(), same.Bytes.Span()),
          "patched value fields give the bytes of the text by its shape");
  Require(patched->OperandsValid == same.OperandsValid &&
              patched->MemorySyntaxValid == same.MemorySyntaxValid,
          "patched value fields give the flags of the text by its shape");
}

void Check(std::string_view text) {
  constexpr Flags kAllSet{true, true, true, true};
  constexpr Flags kAllClear{false, false, false, false};

  const Result result = EncodeAfter(text, kAllSet);
  Require(EncodeAfter(text, kAllClear) == result, "EncodeStatement sets its flags afresh");
  for (const Flags& before : {kAllSet, kAllClear}) {
    Set(before);
    const brisel::Encoding encoding = brisel::Encode(text);
    Require(Read() == before, "Encode touches no state");
    const Result applied{BytesOf(encoding.Bytes),
                         {encoding.InstructionKnown, encoding.OperandsValid,
                          encoding.MemorySyntaxValid, encoding.OperandSyntaxValid}};
    Require(applied == result, "Encode gives what EncodeStatement leaves");
    Require(!encoding.Matched || encoding.InstructionKnown, "forms match for known mnemonics only");
    // An operand without a class where the instruction takes none ("nop x") is a fault of the
    // operand syntax alone.
    Require(!encoding.OperandsValid || encoding.Matched || !encoding.OperandSyntaxValid,
            "valid operands come from a matched form");

    Set(before);
    const bool canEncode = brisel::CanEncode(text);
    const Flags after = Read();
    Require(after.instructionKnown == before.instructionKnown &&
                after.operandsValid == before.operandsValid &&
                after.memorySyntaxValid == before.memorySyntaxValid,
            "CanEncode leaves every flag but OperandSyntaxValid alone");
    Require(canEncode == encoding.Matched, "CanEncode answers whether a form matched");
  }

  CheckValueFields(text);

  const Flags& f = result.flags;
  if (f.instructionKnown && f.operandsValid && f.memorySyntaxValid && f.operandSyntaxValid) {
    Require(result.bytes.size() <= 6, "an accepted statement has at most six bytes");
    Require(fuzz_support::HasItsOwnLength(text.substr(0, text.find(' ')), result.bytes),
            "an accepted instruction is as long as its opcode says");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  brisel::BuildInstructionTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Check(input);
  bool escaped = false;
  Check(platform::EncodeSourceText(platform::FromUtf8(input), escaped));
  return 0;
}
