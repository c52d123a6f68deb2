// Encode over a mix of statement texts: every family of the table, registers, memory
// operands, immediates and failures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"

namespace {

std::vector<std::string> StatementMix() {
  // A statement text is the mnemonic, one blank and its operands, so those without operands keep
  // their trailing blank. Numbers are two or four hexadecimal digits, and the width is part of the
  // case: "jmp 05" and "jmp 0105" are two entries.
  const char* fixed[] = {
      "nop ",
      "ret ",
      "ret 0004",
      "cbw ",
      "rep_movsb ",
      "repne_scasw ",
      "mov ax,bx",
      "mov al,05",
      "mov cx,0005",
      "mov es,ax",
      "mov ax,ds",
      "mov w[bp+0123],cx",
      "mov al,b[bx+si+05]",
      "mov w[1234],5678",
      "add ax,1234",
      "add al,05",
      "or bl,05",
      "sbb w[si],0102",
      "cmp b[di+10],al",
      "xor ah,ah",
      "test ax,0001",
      "shl al",
      "shr w[bx],cl",
      "rol dx,03",
      "inc ax",
      "dec b[bx]",
      "mul cx",
      "imul cx,dx",
      "not w[bx+di]",
      "j nz,05",
      "j e,1234",
      "jmp 05",
      "jmp 0105",
      "call 0200",
      "call w[bx]",
      "loop FE",
      "jcxz 10",
      "push 0005",
      "push es",
      "push fs",
      "pop gs",
      "pop cs",
      "xchg ax,bx",
      "xchg bx,cx",
      "in al,dx",
      "out 60,al",
      "int 21",
      "enter 0010,00",
      "lea si,w[bx+di+10]",
      "les di,w[0200]",
      "movsx ax,bl",
      "movzx cx,b[si]",
      "bt w[bx],ax",
      "bts ax,03",
      "shld ax,bx,03",
      "shrd w[bx],cx,cl",
      "set e,al",
      "set nz,b[bx]",
      "db 41",
      "dw 1234",
      "callf 1234,5678",
      "movm al,1234",
      "lgdt w[0100]",
      "smsw ax",
      "NOP ",
      "mov ax,05",
      "push 05",
      "mov al,b[xx]",
      "inc r8",
      "frob ax",
      "mov ax,bx,cx,dx",
      "mov ax,",
  };
  std::vector<std::string> mix;
  // Four rounds over the 72 texts give 288 strings, and equal texts lie 72 places apart rather
  // than side by side.
  for (int round = 0; round < 4; ++round) {
    for (const char* text : fixed) mix.emplace_back(text);
  }
  return mix;
}

void BM_EncodeMix(benchmark::State& state) {
  // The table and the mix are made before the timed loop, so neither counts towards the measured
  // time.
  brisel::BuildInstructionTable();
  const auto mix = StatementMix();
  for (auto _ : state) {
    // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the call.
    for (const auto& text : mix) benchmark::DoNotOptimize(brisel::Encode(text));
  }
  // One iteration encodes the whole mix, so the reported rate is in statements, 288 for each
  // iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mix.size()));
}
BENCHMARK(BM_EncodeMix);

}  // namespace

BENCHMARK_MAIN();
