// brisel: the assembler for terminals and build scripts.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"
#include "library/ui/StringTable.h"
#include "platform/files/CodePage.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  brisel --encode 'STATEMENT'   print the bytes of one statement text\n"
    "  brisel --help                 show this help\n"
    "\n"
    "A statement text is the mnemonic, one blank and the operands joined by commas, with numbers\n"
    "as two or four hexadecimal digits: 'mov ax,bx', 'mov al,05', 'j nz,0C', 'nop '.\n"
    "\n"
    "Exit status: 0 on success, 1 when the statement cannot be encoded, 2 on a usage error.\n";

int Usage(std::string_view problem) {
  std::cerr << "brisel: " << problem << "\n\n" << kUsage;
  return 2;
}

int Encode(std::string_view text) {
  using namespace brisel;
  BuildInstructionTable();
  CompileState& state = State();
  const EncodedBytes bytes = EncodeStatement(platform::FromUtf8(text));

  std::string hex;
  for (std::size_t i = 0; i < bytes.Size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (i > 0) hex += ' ';
    hex += pair;
  }
  if (!hex.empty()) std::cout << hex << '\n';

  // Only the encoder's four flags take part here; the others stand at their no-failure values.
  CompileState flags;
  flags.InstructionKnown = state.InstructionKnown;
  flags.OperandsValid = state.OperandsValid;
  flags.MemorySyntaxValid = state.MemorySyntaxValid;
  flags.OperandSyntaxValid = state.OperandSyntaxValid;
  flags.SymbolsResolved = flags.QuotesClosed = flags.ValueInRange = flags.SourceFileFound = true;
  const std::int32_t code = ChooseErrorCode(flags);
  if (code == kSuccess) return 0;
  std::cerr << platform::ToUtf8(ResultCodeMessage(code)) << ".\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("nothing to do");
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (args[0] == "--encode") {
    if (args.size() != 2) return Usage("--encode takes one statement text");
    return Encode(args[1]);
  }
  return Usage("unknown option " + std::string(args[0]));
}
