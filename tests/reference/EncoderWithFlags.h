#pragma once
// The encoder's operations in their text form with the result flags of the compile state, as the
// passes once called them: each leaves the flags an encoding, a classification or a memory field
// sets. The compiler takes the flags from what Encode gives back; tests and fuzzers check the two
// against each other and read the flags here.
#include <cstdint>
#include <string_view>

#include "library/driver/CompileState.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/OperandFields.h"

namespace brisel {

// Encodes a statement text ("mov ax,0005", "nop "); sets InstructionKnown, OperandsValid,
// MemorySyntaxValid and OperandSyntaxValid afresh.
inline EncodedBytes EncodeStatement(std::string_view text) {
  const Encoding e = Encode(text);
  ApplyFlags(State(), e);
  return e.Bytes;
}

// Whether some form matches; of the flags only OperandSyntaxValid is touched, by the operand
// classification.
inline bool CanEncode(std::string_view text) {
  const FormMatch match = MatchForm(text);
  if (match.Classified) State().OperandSyntaxValid = match.LastHasClass;
  return match.Matched;
}

// The number of bytes that the encoder produces for a statement text.
inline std::int16_t InstructionLength(std::string_view statementText) {
  return static_cast<std::int16_t>(EncodeStatement(statementText).Size());
}

// The class of an operand text; leaves OperandSyntaxValid true exactly when there is one.
inline OperandClass ClassifyOperand(std::string_view text) {
  const OperandClass c = ClassOf(text);
  State().OperandSyntaxValid = c != OperandClass::None;
  return c;
}

// mod, r/m and displacement bits; clears MemorySyntaxValid for a malformed operand.
inline BitString MemoryField(std::string_view text) {
  bool valid = true;
  BitString field = MemoryField(text, valid);
  if (!valid) State().MemorySyntaxValid = false;
  return field;
}

// The field of an operand for the word that the matching form names.
inline BitString OperandField(std::string_view text, std::string_view word) {
  bool valid = true;
  BitString field = OperandField(text, ClassFromName(word), valid);
  if (!valid) State().MemorySyntaxValid = false;
  return field;
}

}  // namespace brisel
