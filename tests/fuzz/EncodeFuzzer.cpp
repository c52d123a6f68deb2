// Fuzzes the encoder with arbitrary statement texts: the input bytes as they are (a file's bytes),
// and read as UTF-8 made the bytes of a text handed over as characters. Besides not crashing,
// Encode, EncodeStatement and CanEncode must keep what Encoder.h says of them: Encode touches no
// state and gives what EncodeStatement leaves, the flags are set afresh, CanEncode touches no flag
// but OperandSyntaxValid and answers whether a form matched, and an accepted statement has at most
// six bytes and is one whole instruction.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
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
