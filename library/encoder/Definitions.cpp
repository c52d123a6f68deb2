// The instruction set as data: one definition text per mnemonic, in table order. A definition is
// the mnemonic, one blank, and the forms separated by "|"; a form is operand words, a colon and a
// bit pattern, or a bare pattern for a statement without operands.
#include "library/encoder/InstructionTable.h"

namespace brisel {

namespace {
// The letter names the operand by position: a for the first, b for the second, c for the third. An
// operand fixed by name, such as al or cl, has no letters, so "al,i8" uses b alone. A run has as
// many letters as the field has bits: three for a register, four for cc, eight for i8, sixteen for
// i16. Memory operands have a run of two and a run of three, the mod and r/m fields of the ModRM
// byte. Example: mov cl,$12 by "r8,i8:10110aaabbbbbbbb" puts 001 for a and 00010010 for b, giving
// the bytes B1 12.
constexpr const char* kDefinitions[] = {
    "aaa 00110111",
    "aad 1101010100001010",
    "aam 1101010000001010",
    "aas 00111111",
    "adc "
    "r8,r8:0001000011bbbaaa|r16,r16:0001000111bbbaaa|r8,r8:0001001011aaabbb|r16,r16:"
    "0001001111aaabbb|al,i8:00010100bbbbbbbb|ax,i16:00010101bbbbbbbbbbbbbbbb|r8,i8:"
    "1000000011010aaabbbbbbbb|r16,i16:1000000111010aaabbbbbbbbbbbbbbbb|m8,i8:"
    "10000000aa010aaabbbbbbbb|m16,i16:10000001aa010aaabbbbbbbbbbbbbbbb|m8,r8:00010000aabbbaaa|m16,"
    "r16:00010001aabbbaaa|r8,m8:00010010bbaaabbb|r16,m16:00010011bbaaabbb",
    "add "
    "r8,r8:0000000011bbbaaa|r16,r16:0000000111bbbaaa|r8,r8:0000001011aaabbb|r16,r16:"
    "0000001111aaabbb|al,i8:00000100bbbbbbbb|ax,i16:00000101bbbbbbbbbbbbbbbb|r8,i8:"
    "1000000011000aaabbbbbbbb|r16,i16:1000000111000aaabbbbbbbbbbbbbbbb|m8,i8:"
    "10000000aa000aaabbbbbbbb|m16,i16:10000001aa000aaabbbbbbbbbbbbbbbb|m8,r8:00000000aabbbaaa|m16,"
    "r16:00000001aabbbaaa|r8,m8:00000010bbaaabbb|r16,m16:00000011bbaaabbb",
    "and "
    "r8,r8:0010000011bbbaaa|r16,r16:0010000111bbbaaa|r8,r8:0010001011aaabbb|r16,r16:"
    "0010001111aaabbb|al,i8:00100100bbbbbbbb|ax,i16:00100101bbbbbbbbbbbbbbbb|r8,i8:"
    "1000000011100aaabbbbbbbb|r16,i16:1000000111100aaabbbbbbbbbbbbbbbb|m8,i8:"
    "10000000aa100aaabbbbbbbb|m16,i16:10000001aa100aaabbbbbbbbbbbbbbbb|m8,r8:00100000aabbbaaa|m16,"
    "r16:00100001aabbbaaa|r8,m8:00100010bbaaabbb|r16,m16:00100011bbaaabbb",
    "arpl r16,r16:0110001111bbbaaa|m16,r16:01100011aabbbaaa",
    "bound r16,m16:01100010bbaaabbb",
    "bsf r16,r16:000011111011110011aaabbb|m16,r16:0000111110111100aabbbaaa",
    "bsr r16,r16:000011111011110111aaabbb|m16,r16:0000111110111101aabbbaaa",
    "bt "
    "r16,r16:000011111010001111bbbaaa|m8,i8:0000111110111010aa100aaabbbbbbbb|r16,i8:"
    "000011111011101011100aaabbbbbbbb|m16,r16:0000111110100011aabbbaaa",
    "btc "
    "r16,r16:000011111011101111bbbaaa|m8,i8:0000111110111010aa111aaabbbbbbbb|r16,i8:"
    "000011111011101011111aaabbbbbbbb|m16,r16:0000111110111011aabbbaaa",
    "btr "
    "r16,r16:000011111011001111bbbaaa|m8,i8:0000111110111010aa110aaabbbbbbbb|r16,i8:"
    "000011111011101011110aaabbbbbbbb|m16,r16:0000111110110011aabbbaaa",
    "bts "
    "r16,r16:000011111010101111bbbaaa|m8,i8:0000111110111010aa101aaabbbbbbbb|r16,i8:"
    "000011111011101011101aaabbbbbbbb|m16,r16:0000111110101011aabbbaaa",
    "call i16:11101000aaaaaaaaaaaaaaaa|r16:1111111111010aaa|m16:11111111aa010aaa",
    "callf i16,i16:10011010aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb|m16:11111111aa011aaa",
    "cbw 10011000",
    "clc 11111000",
    "cld 11111100",
    "cli 11111010",
    "clts 0000111100000110",
    "cmc 11110101",
    "cmp "
    "r8,r8:0011100011bbbaaa|r16,r16:0011100111bbbaaa|r8,r8:0011101011aaabbb|r16,r16:"
    "0011101111aaabbb|al,i8:00111100bbbbbbbb|ax,i16:00111101bbbbbbbbbbbbbbbb|r8,i8:"
    "1000000011111aaabbbbbbbb|r16,i16:1000000111111aaabbbbbbbbbbbbbbbb|m8,i8:"
    "10000000aa111aaabbbbbbbb|m16,i16:10000001aa111aaabbbbbbbbbbbbbbbb|m8,r8:00111000aabbbaaa|m16,"
    "r16:00111001aabbbaaa|r8,m8:00111010bbaaabbb|r16,m16:00111011bbaaabbb",
    "cmpsb 10100110",
    "cmpsw 10100111",
    "cpuid 0000111110100010",
    "cwd 10011001",
    "cwde 10011000",
    "daa 00100111",
    "das 00101111",
    "dec r8:1111111011001aaa|r16:01001aaa|m8:11111110aa001aaa|m16:11111111aa001aaa",
    "div r8:1111011011110aaa|r16:1111011111110aaa|m8:11110110aa110aaa|m16:11110111aa110aaa",
    "enter i16,i8:11001000aaaaaaaaaaaaaaaabbbbbbbb",
    "hlt 11110100",
    "idiv r8:1111011011111aaa|r16:1111011111111aaa|m8:11110110aa111aaa|m16:11110111aa111aaa",
    "imul "
    "r8:1111011011101aaa|r16:1111011111101aaa|m8:11110110aa101aaa|m16:11110111aa101aaa|r16,r16:"
    "000011111010111111bbbaaa|m16,r16:0000111110101111aabbbaaa",
    "in al,i8:11100100bbbbbbbb|ax,i8:11100101bbbbbbbb|al,dx:11101100|ax,dx:11101101",
    "inc r8:1111111011000aaa|r16:01000aaa|m8:11111110aa000aaa|m16:11111111aa000aaa",
    "insb 01101100",
    "insw 01101101",
    "int i8:11001101aaaaaaaa",
    "into 11001110",
    "iret 11001111",
    "j cc,i8:0111aaaabbbbbbbb|cc,i16:000011111000aaaabbbbbbbbbbbbbbbb",
    "jcxz i8:11100011aaaaaaaa",
    "jmp "
    "i8:11101011aaaaaaaa|i16:11101001aaaaaaaaaaaaaaaa|r16:1111111111100aaa|m16:11111111aa100aaa",
    "jmpf i16,i16:11101010aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb|m16:11111111aa101aaa",
    "lahf 10011111",
    "lar r16,r16:000011110000001011aaabbb|r16,m16:0000111100000010bbaaabbb",
    "lea r16,m16:10001101bbaaabbb",
    "leave 11001001",
    "lgdt m16:0000111100000001aa010aaa",
    "lidt m16:0000111100000001aa011aaa",
    "lldt r16:000011110000000011010aaa|m16:0000111100000000aa010aaa",
    "lds r16,m16:11000101bbaaabbb",
    "les r16,m16:11000100bbaaabbb",
    "lfs r16,m16:0000111110110100bbaaabbb",
    "lgs r16,m16:0000111110110101bbaaabbb",
    "lss r16,m16:0000111110110010bbaaabbb",
    "lmsw r16:000011110000000111110aaa|m16:0000111100000001aa110aaa",
    "lock 11110000",
    "lodsb 10101100",
    "lodsw 10101101",
    "loop i8:11100010aaaaaaaa",
    "loopz i8:11100001aaaaaaaa",
    "loope i8:11100001aaaaaaaa",
    "loopnz i8:11100000aaaaaaaa",
    "loopne i8:11100000aaaaaaaa",
    "lsl r16,r16:000011110000001111aaabbb|r16,m16:0000111100000011bbaaabbb",
    "ltr r16:000011110000000011011aaa|m16:0000111100000000aa011aaa",
    "mov "
    "r8,r8:1000100011bbbaaa|r8,r8:1000101011aaabbb|r16,r16:1000100111bbbaaa|r16,r16:"
    "1000101111aaabbb|r8,i8:10110aaabbbbbbbb|r16,i16:10111aaabbbbbbbbbbbbbbbb|r8,i8:"
    "1100011011000aaabbbbbbbb|r16,i16:1100011111000aaabbbbbbbbbbbbbbbb|r8,m8:10001010bbaaabbb|r16,"
    "m16:10001011bbaaabbb|m8,r8:10001000aabbbaaa|m16,r16:10001001aabbbaaa|m8,i8:"
    "11000110aa000aaabbbbbbbb|m16,i16:11000111aa000aaabbbbbbbbbbbbbbbb|sr,r16:1000111011aaabbb|sr,"
    "m16:10001110bbaaabbb|r16,sr:1000110011bbbaaa",
    "movm "
    "al,i16:10100000bbbbbbbbbbbbbbbb|ax,i16:10100001bbbbbbbbbbbbbbbb|i16,al:"
    "10100010aaaaaaaaaaaaaaaa|i16,ax:10100011aaaaaaaaaaaaaaaa",
    "movsb 10100100",
    "movsw 10100101",
    "movsx "
    "r16,r8:000011111011111011aaabbb|r16,r16:000011111011111111aaabbb|r16,m8:"
    "0000111110111110bbaaabbb|r16,m16:0000111110111111bbaaabbb",
    "movzx "
    "r16,r8:000011111011011011aaabbb|r16,r16:000011111011011111aaabbb|r16,m8:"
    "0000111110110110bbaaabbb|r16,m16:0000111110110111bbaaabbb",
    "mul r8:1111011011100aaa|r16:1111011111100aaa|m8:11110110aa100aaa|m16:11110111aa100aaa",
    "neg r8:1111011011011aaa|r16:1111011111011aaa|m8:11110110aa011aaa|m16:11110111aa011aaa",
    "nop 10010000",
    "not r8:1111011011010aaa|r16:1111011111010aaa|m8:11110110aa010aaa|m16:11110111aa010aaa",
    "or "
    "r8,r8:0000100011bbbaaa|r16,r16:0000100111bbbaaa|r8,r8:0000101011aaabbb|r16,r16:"
    "0000101111aaabbb|m8,i8:10000000aa001aaabbbbbbbb|m16,i16:10000001aa001aaabbbbbbbbbbbbbbbb|r8,"
    "m8:00001010bbaaabbb|r16,m16:00001011bbaaabbb|m8,r8:00001000aabbbaaa|m16,r16:00001001aabbbaaa|"
    "al,i8:00001100bbbbbbbb|ax,i16:00001101bbbbbbbbbbbbbbbb|r8,i8:1000000011001aaabbbbbbbb|r16,i16:"
    "1000000111001aaabbbbbbbbbbbbbbbb",
    "out dx,al:11101110|dx,ax:11101111|i8,al:11100110aaaaaaaa|i8,ax:11100111aaaaaaaa",
    "outsb 01101110",
    "outsw 01101111",
    "pop "
    "r16:01011aaa|r16:1000111111000aaa|m16:10001111aa000aaa|cs:00000000|ds:00011111|es:00000111|ss:"
    "00010111|sr:0000111110aaa001",
    "popa 01100001",
    "popf 10011101",
    "push "
    "r16:01010aaa|r16:1111111111110aaa|m16:11111111aa110aaa|i16:01101000aaaaaaaaaaaaaaaa|cs:"
    "00001110|ds:00011110|es:00000110|ss:00010110|sr:0000111110aaa000",
    "pusha 01100000",
    "pushf 10011100",
    "rcl "
    "r8:1101000011010aaa|r16:1101000111010aaa|r8,cl:1101001011010aaa|r16,cl:1101001111010aaa|r8,i8:"
    "1100000011010aaabbbbbbbb|r16,i8:1100000111010aaabbbbbbbb|m8,i8:11000000aa010aaabbbbbbbb|m16,"
    "i8:11000001aa010aaabbbbbbbb|m8,cl:11010010aa010aaa|m16,cl:11010011aa010aaa|m8:"
    "11010000aa010aaa|m16:11010001aa010aaa",
    "rcr "
    "r8:1101000011011aaa|r16:1101000111011aaa|r8,cl:1101001011011aaa|r16,cl:1101001111011aaa|r8,i8:"
    "1100000011011aaabbbbbbbb|r16,i8:1100000111011aaabbbbbbbb|m8,i8:11000000aa011aaabbbbbbbb|m16,"
    "i8:11000001aa011aaabbbbbbbb|m8,cl:11010010aa011aaa|m16,cl:11010011aa011aaa|m8:"
    "11010000aa011aaa|m16:11010001aa011aaa",
    "rep_insb 1111001101101100",
    "rep_insw 1111001101101101",
    "rep_lodsb 1111001110101100",
    "rep_lodsw 1111001110101101",
    "rep_movsb 1111001110100100",
    "rep_movsw 1111001110100101",
    "rep_outsb 1111001101101110",
    "rep_outsw 1111001101101111",
    "rep_stosb 1111001110101010",
    "rep_stosw 1111001110101011",
    "repe_cmpsb 1111001110100110",
    "repe_cmpsw 1111001110100111",
    "repe_scasb 1111001110101110",
    "repe_scasw 1111001110101111",
    "repne_cmpsb 1111001010100110",
    "repne_cmpsw 1111001010100111",
    "repne_scasb 1111001010101110",
    "repne_scasw 1111001010101111",
    "ret 11000011|i16:11000010aaaaaaaaaaaaaaaa",
    "retf 11001011|i16:11001010aaaaaaaaaaaaaaaa",
    "rol "
    "r8:1101000011000aaa|r16:1101000111000aaa|r8,cl:1101001011000aaa|r16,cl:1101001111000aaa|r8,i8:"
    "1100000011000aaabbbbbbbb|r16,i8:1100000111000aaabbbbbbbb|m8,i8:11000000aa000aaabbbbbbbb|m16,"
    "i8:11000001aa000aaabbbbbbbb|m8,cl:11010010aa000aaa|m16,cl:11010011aa000aaa|m8:"
    "11010000aa000aaa|m16:11010001aa000aaa",
    "ror "
    "r8:1101000011001aaa|r16:1101000111001aaa|r8,cl:1101001011001aaa|r16,cl:1101001111001aaa|r8,i8:"
    "1100000011001aaabbbbbbbb|r16,i8:1100000111001aaabbbbbbbb|m8,i8:11000000aa001aaabbbbbbbb|m16,"
    "i8:11000001aa001aaabbbbbbbb|m8,cl:11010010aa001aaa|m16,cl:11010011aa001aaa|m8:"
    "11010000aa001aaa|m16:11010001aa001aaa",
    "sahf 10011110",
    "sbb "
    "r8,r8:0001100011bbbaaa|r8,r8:0001101011aaabbb|r16,r16:0001100111bbbaaa|r16,r16:"
    "0001101111aaabbb|m8,i8:10000000aa011aaabbbbbbbb|m16,i16:10000001aa011aaabbbbbbbbbbbbbbbb|al,"
    "i8:00011100bbbbbbbb|ax,i16:00011101bbbbbbbbbbbbbbbb|r8,i8:1000000011011aaabbbbbbbb|r16,i16:"
    "1000000111011aaabbbbbbbbbbbbbbbb|r8,m8:00011010bbaaabbb|r16,m16:00011011bbaaabbb|m8,r8:"
    "00011000aabbbaaa|m16,r16:00011001aabbbaaa",
    "scasb 10101110",
    "scasw 10101111",
    "set cc,r8:000011111001aaaa11000bbb|cc,m8:000011111001aaaabb000bbb",
    "sgdt m16:0000111100000001aa000aaa",
    "shl "
    "r8:1101000011100aaa|r16:1101000111100aaa|r8,cl:1101001011100aaa|r16,cl:1101001111100aaa|r8,i8:"
    "1100000011100aaabbbbbbbb|r16,i8:1100000111100aaabbbbbbbb|m8,i8:11000000aa100aaabbbbbbbb|m16,"
    "i8:11000001aa100aaabbbbbbbb|m8,cl:11010010aa100aaa|m16,cl:11010011aa100aaa|m8:"
    "11010000aa100aaa|m16:11010001aa100aaa",
    "sal "
    "r8:1101000011100aaa|r16:1101000111100aaa|r8,cl:1101001011100aaa|r16,cl:1101001111100aaa|r8,i8:"
    "1100000011100aaabbbbbbbb|r16,i8:1100000111100aaabbbbbbbb|m8,i8:11000000aa100aaabbbbbbbb|m16,"
    "i8:11000001aa100aaabbbbbbbb|m8,cl:11010010aa100aaa|m16,cl:11010011aa100aaa|m8:"
    "11010000aa100aaa|m16:11010001aa100aaa",
    "shld "
    "r16,r16,i8:000011111010010011bbbaaacccccccc|m16,r16,i8:0000111110100100aabbbaaacccccccc|r16,"
    "r16,cl:000011111010010111bbbaaa|m16,r16,cl:0000111110100101aabbbaaa",
    "shr "
    "r8:1101000011101aaa|r16:1101000111101aaa|r8,cl:1101001011101aaa|r16,cl:1101001111101aaa|r8,i8:"
    "1100000011101aaabbbbbbbb|r16,i8:1100000111101aaabbbbbbbb|m8,i8:11000000aa101aaabbbbbbbb|m16,"
    "i8:11000001aa101aaabbbbbbbb|m8,cl:11010010aa101aaa|m16,cl:11010011aa101aaa|m8:"
    "11010000aa101aaa|m16:11010001aa101aaa",
    "sar "
    "r8:1101000011111aaa|r16:1101000111111aaa|r8,cl:1101001011111aaa|r16,cl:1101001111111aaa|r8,i8:"
    "1100000011111aaabbbbbbbb|r16,i8:1100000111111aaabbbbbbbb|m8,i8:11000000aa111aaabbbbbbbb|m16,"
    "i8:11000001aa111aaabbbbbbbb|m8,cl:11010010aa111aaa|m16,cl:11010011aa111aaa|m8:"
    "11010000aa111aaa|m16:11010001aa111aaa",
    "shrd "
    "r16,r16,i8:000011111010110011bbbaaacccccccc|m16,r16,i8:0000111110101100aabbbaaacccccccc|r16,"
    "r16,cl:000011111010110111bbbaaa|m16,r16,cl:0000111110101101aabbbaaa",
    "sidt m16:0000111100000001aa001aaa",
    "sldt r16:000011110000000011000aaa|m16:0000111100000000aa000aaa",
    "smsw r16:000011110000000111100aaa|m16:0000111100000001aa100aaa",
    "stc 11111001",
    "std 11111101",
    "sti 11111011",
    "stosb 10101010",
    "stosw 10101011",
    "str r16:000011110000000011001aaa|m16:0000111100000000aa001aaa",
    "sub "
    "r8,r8:0010100011bbbaaa|r16,r16:0010100111bbbaaa|r8,r8:0010101011aaabbb|r16,r16:"
    "0010101111aaabbb|al,i8:00101100bbbbbbbb|ax,i16:00101101bbbbbbbbbbbbbbbb|r8,i8:"
    "1000000011101aaabbbbbbbb|r16,i16:1000000111101aaabbbbbbbbbbbbbbbb|m8,i8:"
    "10000000aa101aaabbbbbbbb|m16,i16:10000001aa101aaabbbbbbbbbbbbbbbb|m8,r8:00101000aabbbaaa|m16,"
    "r16:00101001aabbbaaa|r8,m8:00101010bbaaabbb|r16,m16:00101011bbaaabbb",
    "test "
    "r8,r8:1000010011aaabbb|r16,r16:1000010111aaabbb|al,i8:10101000bbbbbbbb|ax,i16:"
    "10101001bbbbbbbbbbbbbbbb|r8,i8:1111011011000aaabbbbbbbb|r16,i16:"
    "1111011111000aaabbbbbbbbbbbbbbbb|m8,i8:11110110aa000aaabbbbbbbb|m16,i16:"
    "11110111aa000aaabbbbbbbbbbbbbbbb|m8,r8:10000100aabbbaaa|m16,r16:10000101aabbbaaa",
    "verr r16:000011110000000011100aaa|m16:0000111100000000aa100aaa",
    "verw r16:000011110000000011101aaa|m16:0000111100000000aa101aaa",
    "wait 10011011",
    "xadd "
    "r8,r8:000011111100000011bbbaaa|r16,r16:000011111100000111bbbaaa|m8,r8:"
    "0000111111000000aabbbaaa|m16,r16:0000111111000001aabbbaaa",
    "xchg "
    "ax,r16:10010bbb|r16,ax:10010aaa|r8,r8:1000011011aaabbb|r16,r16:1000011111bbbaaa|m8,r8:"
    "10000110aabbbaaa|m16,r16:10000111aabbbaaa|r8,m8:10000110bbaaabbb|r16,m16:10000111bbaaabbb",
    "xlatb 11010111",
    "xor "
    "r8,r8:0011000011bbbaaa|r16,r16:0011000111bbbaaa|r8,r8:0011001011aaabbb|r16,r16:"
    "0011001111aaabbb|al,i8:00110100bbbbbbbb|ax,i16:00110101bbbbbbbbbbbbbbbb|r8,i8:"
    "1000000011110aaabbbbbbbb|r16,i16:1000000111110aaabbbbbbbbbbbbbbbb|m8,i8:"
    "10000000aa110aaabbbbbbbb|m16,i16:10000001aa110aaabbbbbbbbbbbbbbbb|m8,r8:00110000aabbbaaa|m16,"
    "r16:00110001aabbbaaa|r8,m8:00110010bbaaabbb|r16,m16:00110011bbaaabbb",
    "db i8:aaaaaaaa",
    "dw i16:aaaaaaaaaaaaaaaa",
};
}  // namespace

// Hands out the texts unparsed. Several forms of one entry can fit the same statement: add al,5
// fits "al,i8" with 16 bits and "r8,i8" with 24, and two registers often have a form for either
// direction, so the order of forms within an entry should not be changed lightly. The names matter
// outside the table too: the line hints join a prefix and an instruction with '_' and ask whether
// the result is a mnemonic, so entries such as repe_cmpsb have to keep that spelling.
std::span<const char* const> InstructionDefinitions() {
  // The span takes its length from the array, so an added entry is counted without further change.
  // The array and its literals live as long as the program, and the caller owns nothing. Adjacent
  // literals join into one text, which is why a form may run over a line end; the comma alone ends
  // an entry, and leaving one out would merge two mnemonics into a single definition. The blank
  // after a mnemonic that stands on its own line, as in "adc ", is the separator before the forms
  // and must stay.
  return kDefinitions;
}

}  // namespace brisel
