// Encode over a mix of statement texts: every family of the table, registers, memory
// operands, immediates and failures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/encoder/Encoder.h"
#include "library/encoder/InstructionTable.h"

namespace {

std::vector<std::u16string> StatementMix() {
  const char16_t* fixed[] = {
      u"nop ",
      u"ret ",
      u"ret 0004",
      u"cbw ",
      u"rep_movsb ",
      u"repne_scasw ",
      u"mov ax,bx",
      u"mov al,05",
      u"mov cx,0005",
      u"mov es,ax",
      u"mov ax,ds",
      u"mov w[bp+0123],cx",
      u"mov al,b[bx+si+05]",
      u"mov w[1234],5678",
      u"add ax,1234",
      u"add al,05",
      u"or bl,05",
      u"sbb w[si],0102",
      u"cmp b[di+10],al",
      u"xor ah,ah",
      u"test ax,0001",
      u"shl al",
      u"shr w[bx],cl",
      u"rol dx,03",
      u"inc ax",
      u"dec b[bx]",
      u"mul cx",
      u"imul cx,dx",
      u"not w[bx+di]",
      u"j nz,05",
      u"j e,1234",
      u"jmp 05",
      u"jmp 0105",
      u"call 0200",
      u"call w[bx]",
      u"loop FE",
      u"jcxz 10",
      u"push 0005",
      u"push es",
      u"push fs",
      u"pop gs",
      u"pop cs",
      u"xchg ax,bx",
      u"xchg bx,cx",
      u"in al,dx",
      u"out 60,al",
      u"int 21",
      u"enter 0010,00",
      u"lea si,w[bx+di+10]",
      u"les di,w[0200]",
      u"movsx ax,bl",
      u"movzx cx,b[si]",
      u"bt w[bx],ax",
      u"bts ax,03",
      u"shld ax,bx,03",
      u"shrd w[bx],cx,cl",
      u"set e,al",
      u"set nz,b[bx]",
      u"db 41",
      u"dw 1234",
      u"callf 1234,5678",
      u"movm al,1234",
      u"lgdt w[0100]",
      u"smsw ax",
      u"NOP ",
      u"mov ax,05",
      u"push 05",
      u"mov al,b[xx]",
      u"inc r8",
      u"frob ax",
      u"mov ax,bx,cx,dx",
      u"mov ax,",
  };
  std::vector<std::u16string> mix;
  for (int round = 0; round < 4; ++round) {
    for (const char16_t* text : fixed) mix.emplace_back(text);
  }
  return mix;
}

void BM_EncodeMix(benchmark::State& state) {
  brisel::BuildInstructionTable();
  const auto mix = StatementMix();
  for (auto _ : state) {
    for (const auto& text : mix) benchmark::DoNotOptimize(brisel::Encode(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mix.size()));
}
BENCHMARK(BM_EncodeMix);

}  // namespace

BENCHMARK_MAIN();
