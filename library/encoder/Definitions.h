/*
 * Holds x86 encodings for 16-bit operands as plain constant text, from which the encoder turns a
 * statement into bytes. The mnemonic selects an entry, the operands are compared with the words of
 * its forms, and the bit pattern of the chosen form is filled with the operands' fields. A word is
 * met by an operand of its class or by the same spelling, and the first form that matches wins, so
 * the order of forms is part of the data. In "add", "al,i8" stands before "r8,i8", which gives a
 * statement written with al the two-byte form instead of the three-byte one.
 */
#pragma once
// The instruction set as data: one definition text per mnemonic, in table order. A definition is
// the mnemonic, one blank, and the forms separated by "|"; a form is operand words, a colon and a
// bit pattern, or a bare pattern for a statement without operands.
#include <string_view>

namespace brisel {

// In a pattern, 0 and 1 are fixed bits, and a, b and c take the bits of the first, second and
// third operand in order. For "add r8,i8", 1000000011000aaabbbbbbbb with fields 001 and 00000101
// gives 80 C1 05. Field bits left over at a letter's last run are written right there, so in
// "m8,i8" a displacement lands between the aaa bits and the immediate. A form can have at most
// three operands, since the encoder matches no more. Adjacent literals join into one definition;
// only the comma after a literal ends it, so dropping one merges two mnemonics.
inline constexpr std::u16string_view kInstructionDefinitions[] = {
    u"aaa 00110111",
    u"aad 1101010100001010",
    u"aam 1101010000001010",
    u"aas 00111111",
    u"adc "
    u"r8,r8:0001000011bbbaaa|r16,r16:0001000111bbbaaa|r8,r8:0001001011aaabbb|r16,r16:"
    u"0001001111aaabbb|al,i8:00010100bbbbbbbb|ax,i16:00010101bbbbbbbbbbbbbbbb|r8,i8:"
    u"1000000011010aaabbbbbbbb|r16,i16:1000000111010aaabbbbbbbbbbbbbbbb|m8,i8:"
    u"10000000aa010aaabbbbbbbb|m16,i16:10000001aa010aaabbbbbbbbbbbbbbbb|m8,r8:00010000aabbbaaa|m16,"
    u"r16:00010001aabbbaaa|r8,m8:00010010bbaaabbb|r16,m16:00010011bbaaabbb",
    u"add "
    u"r8,r8:0000000011bbbaaa|r16,r16:0000000111bbbaaa|r8,r8:0000001011aaabbb|r16,r16:"
    u"0000001111aaabbb|al,i8:00000100bbbbbbbb|ax,i16:00000101bbbbbbbbbbbbbbbb|r8,i8:"
    u"1000000011000aaabbbbbbbb|r16,i16:1000000111000aaabbbbbbbbbbbbbbbb|m8,i8:"
    u"10000000aa000aaabbbbbbbb|m16,i16:10000001aa000aaabbbbbbbbbbbbbbbb|m8,r8:00000000aabbbaaa|m16,"
    u"r16:00000001aabbbaaa|r8,m8:00000010bbaaabbb|r16,m16:00000011bbaaabbb",
    u"and "
    u"r8,r8:0010000011bbbaaa|r16,r16:0010000111bbbaaa|r8,r8:0010001011aaabbb|r16,r16:"
    u"0010001111aaabbb|al,i8:00100100bbbbbbbb|ax,i16:00100101bbbbbbbbbbbbbbbb|r8,i8:"
    u"1000000011100aaabbbbbbbb|r16,i16:1000000111100aaabbbbbbbbbbbbbbbb|m8,i8:"
    u"10000000aa100aaabbbbbbbb|m16,i16:10000001aa100aaabbbbbbbbbbbbbbbb|m8,r8:00100000aabbbaaa|m16,"
    u"r16:00100001aabbbaaa|r8,m8:00100010bbaaabbb|r16,m16:00100011bbaaabbb",
    u"arpl r16,r16:0110001111bbbaaa|m16,r16:01100011aabbbaaa",
    u"bound r16,m16:01100010bbaaabbb",
    u"bsf r16,r16:000011111011110011aaabbb|m16,r16:0000111110111100aabbbaaa",
    u"bsr r16,r16:000011111011110111aaabbb|m16,r16:0000111110111101aabbbaaa",
    u"bt "
    u"r16,r16:000011111010001111bbbaaa|m8,i8:0000111110111010aa100aaabbbbbbbb|r16,i8:"
    u"000011111011101011100aaabbbbbbbb|m16,r16:0000111110100011aabbbaaa",
    u"btc "
    u"r16,r16:000011111011101111bbbaaa|m8,i8:0000111110111010aa111aaabbbbbbbb|r16,i8:"
    u"000011111011101011111aaabbbbbbbb|m16,r16:0000111110111011aabbbaaa",
    u"btr "
    u"r16,r16:000011111011001111bbbaaa|m8,i8:0000111110111010aa110aaabbbbbbbb|r16,i8:"
    u"000011111011101011110aaabbbbbbbb|m16,r16:0000111110110011aabbbaaa",
    u"bts "
    u"r16,r16:000011111010101111bbbaaa|m8,i8:0000111110111010aa101aaabbbbbbbb|r16,i8:"
    u"000011111011101011101aaabbbbbbbb|m16,r16:0000111110101011aabbbaaa",
    u"call i16:11101000aaaaaaaaaaaaaaaa|r16:1111111111010aaa|m16:11111111aa010aaa",
    u"callf i16,i16:10011010aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb|m16:11111111aa011aaa",
    u"cbw 10011000",
    u"clc 11111000",
    u"cld 11111100",
    u"cli 11111010",
    u"clts 0000111100000110",
    u"cmc 11110101",
    u"cmp "
    u"r8,r8:0011100011bbbaaa|r16,r16:0011100111bbbaaa|r8,r8:0011101011aaabbb|r16,r16:"
    u"0011101111aaabbb|al,i8:00111100bbbbbbbb|ax,i16:00111101bbbbbbbbbbbbbbbb|r8,i8:"
    u"1000000011111aaabbbbbbbb|r16,i16:1000000111111aaabbbbbbbbbbbbbbbb|m8,i8:"
    u"10000000aa111aaabbbbbbbb|m16,i16:10000001aa111aaabbbbbbbbbbbbbbbb|m8,r8:00111000aabbbaaa|m16,"
    u"r16:00111001aabbbaaa|r8,m8:00111010bbaaabbb|r16,m16:00111011bbaaabbb",
    u"cmpsb 10100110",
    u"cmpsw 10100111",
    u"cpuid 0000111110100010",
    u"cwd 10011001",
    u"cwde 10011000",
    u"daa 00100111",
    u"das 00101111",
    u"dec r8:1111111011001aaa|r16:01001aaa|m8:11111110aa001aaa|m16:11111111aa001aaa",
    u"div r8:1111011011110aaa|r16:1111011111110aaa|m8:11110110aa110aaa|m16:11110111aa110aaa",
    u"enter i16,i8:11001000aaaaaaaaaaaaaaaabbbbbbbb",
    u"hlt 11110100",
    u"idiv r8:1111011011111aaa|r16:1111011111111aaa|m8:11110110aa111aaa|m16:11110111aa111aaa",
    u"imul "
    u"r8:1111011011101aaa|r16:1111011111101aaa|m8:11110110aa101aaa|m16:11110111aa101aaa|r16,r16:"
    u"000011111010111111bbbaaa|m16,r16:0000111110101111aabbbaaa",
    u"in al,i8:11100100bbbbbbbb|ax,i8:11100101bbbbbbbb|al,dx:11101100|ax,dx:11101101",
    u"inc r8:1111111011000aaa|r16:01000aaa|m8:11111110aa000aaa|m16:11111111aa000aaa",
    u"insb 01101100",
    u"insw 01101101",
    u"int i8:11001101aaaaaaaa",
    u"into 11001110",
    u"iret 11001111",
    u"j cc,i8:0111aaaabbbbbbbb|cc,i16:000011111000aaaabbbbbbbbbbbbbbbb",
    u"jcxz i8:11100011aaaaaaaa",
    u"jmp "
    u"i8:11101011aaaaaaaa|i16:11101001aaaaaaaaaaaaaaaa|r16:1111111111100aaa|m16:11111111aa100aaa",
    u"jmpf i16,i16:11101010aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb|m16:11111111aa101aaa",
    u"lahf 10011111",
    u"lar r16,r16:000011110000001011aaabbb|r16,m16:0000111100000010bbaaabbb",
    u"lea r16,m16:10001101bbaaabbb",
    u"leave 11001001",
    u"lgdt m16:0000111100000001aa010aaa",
    u"lidt m16:0000111100000001aa011aaa",
    u"lldt r16:000011110000000011010aaa|m16:0000111100000000aa010aaa",
    u"lds r16,m16:11000101bbaaabbb",
    u"les r16,m16:11000100bbaaabbb",
    u"lfs r16,m16:0000111110110100bbaaabbb",
    u"lgs r16,m16:0000111110110101bbaaabbb",
    u"lss r16,m16:0000111110110010bbaaabbb",
    u"lmsw r16:000011110000000111110aaa|m16:0000111100000001aa110aaa",
    u"lock 11110000",
    u"lodsb 10101100",
    u"lodsw 10101101",
    u"loop i8:11100010aaaaaaaa",
    u"loopz i8:11100001aaaaaaaa",
    u"loope i8:11100001aaaaaaaa",
    u"loopnz i8:11100000aaaaaaaa",
    u"loopne i8:11100000aaaaaaaa",
    u"lsl r16,r16:000011110000001111aaabbb|r16,m16:0000111100000011bbaaabbb",
    u"ltr r16:000011110000000011011aaa|m16:0000111100000000aa011aaa",
    u"mov "
    u"r8,r8:1000100011bbbaaa|r8,r8:1000101011aaabbb|r16,r16:1000100111bbbaaa|r16,r16:"
    u"1000101111aaabbb|r8,i8:10110aaabbbbbbbb|r16,i16:10111aaabbbbbbbbbbbbbbbb|r8,i8:"
    u"1100011011000aaabbbbbbbb|r16,i16:1100011111000aaabbbbbbbbbbbbbbbb|r8,m8:10001010bbaaabbb|r16,"
    u"m16:10001011bbaaabbb|m8,r8:10001000aabbbaaa|m16,r16:10001001aabbbaaa|m8,i8:"
    u"11000110aa000aaabbbbbbbb|m16,i16:11000111aa000aaabbbbbbbbbbbbbbbb|sr,r16:1000111011aaabbb|sr,"
    u"m16:10001110bbaaabbb|r16,sr:1000110011bbbaaa",
    u"movm "
    u"al,i16:10100000bbbbbbbbbbbbbbbb|ax,i16:10100001bbbbbbbbbbbbbbbb|i16,al:"
    u"10100010aaaaaaaaaaaaaaaa|i16,ax:10100011aaaaaaaaaaaaaaaa",
    u"movsb 10100100",
    u"movsw 10100101",
    u"movsx "
    u"r16,r8:000011111011111011aaabbb|r16,r16:000011111011111111aaabbb|r16,m8:"
    u"0000111110111110bbaaabbb|r16,m16:0000111110111111bbaaabbb",
    u"movzx "
    u"r16,r8:000011111011011011aaabbb|r16,r16:000011111011011111aaabbb|r16,m8:"
    u"0000111110110110bbaaabbb|r16,m16:0000111110110111bbaaabbb",
    u"mul r8:1111011011100aaa|r16:1111011111100aaa|m8:11110110aa100aaa|m16:11110111aa100aaa",
    u"neg r8:1111011011011aaa|r16:1111011111011aaa|m8:11110110aa011aaa|m16:11110111aa011aaa",
    u"nop 10010000",
    u"not r8:1111011011010aaa|r16:1111011111010aaa|m8:11110110aa010aaa|m16:11110111aa010aaa",
    u"or "
    u"r8,r8:0000100011bbbaaa|r16,r16:0000100111bbbaaa|r8,r8:0000101011aaabbb|r16,r16:"
    u"0000101111aaabbb|m8,i8:10000000aa001aaabbbbbbbb|m16,i16:10000001aa001aaabbbbbbbbbbbbbbbb|r8,"
    u"m8:00001010bbaaabbb|r16,m16:00001011bbaaabbb|m8,r8:00001000aabbbaaa|m16,r16:00001001aabbbaaa|"
    u"al,i8:00001100bbbbbbbb|ax,i16:00001101bbbbbbbbbbbbbbbb|r8,i8:1000000011001aaabbbbbbbb|r16,"
    u"i16:"
    u"1000000111001aaabbbbbbbbbbbbbbbb",
    u"out dx,al:11101110|dx,ax:11101111|i8,al:11100110aaaaaaaa|i8,ax:11100111aaaaaaaa",
    u"outsb 01101110",
    u"outsw 01101111",
    u"pop "
    u"r16:01011aaa|r16:1000111111000aaa|m16:10001111aa000aaa|cs:00000000|ds:00011111|es:00000111|"
    u"ss:"
    u"00010111|sr:0000111110aaa001",
    u"popa 01100001",
    u"popf 10011101",
    u"push "
    u"r16:01010aaa|r16:1111111111110aaa|m16:11111111aa110aaa|i16:01101000aaaaaaaaaaaaaaaa|cs:"
    u"00001110|ds:00011110|es:00000110|ss:00010110|sr:0000111110aaa000",
    u"pusha 01100000",
    u"pushf 10011100",
    u"rcl "
    u"r8:1101000011010aaa|r16:1101000111010aaa|r8,cl:1101001011010aaa|r16,cl:1101001111010aaa|r8,"
    u"i8:"
    u"1100000011010aaabbbbbbbb|r16,i8:1100000111010aaabbbbbbbb|m8,i8:11000000aa010aaabbbbbbbb|m16,"
    u"i8:11000001aa010aaabbbbbbbb|m8,cl:11010010aa010aaa|m16,cl:11010011aa010aaa|m8:"
    u"11010000aa010aaa|m16:11010001aa010aaa",
    u"rcr "
    u"r8:1101000011011aaa|r16:1101000111011aaa|r8,cl:1101001011011aaa|r16,cl:1101001111011aaa|r8,"
    u"i8:"
    u"1100000011011aaabbbbbbbb|r16,i8:1100000111011aaabbbbbbbb|m8,i8:11000000aa011aaabbbbbbbb|m16,"
    u"i8:11000001aa011aaabbbbbbbb|m8,cl:11010010aa011aaa|m16,cl:11010011aa011aaa|m8:"
    u"11010000aa011aaa|m16:11010001aa011aaa",
    u"rep_insb 1111001101101100",
    u"rep_insw 1111001101101101",
    u"rep_lodsb 1111001110101100",
    u"rep_lodsw 1111001110101101",
    u"rep_movsb 1111001110100100",
    u"rep_movsw 1111001110100101",
    u"rep_outsb 1111001101101110",
    u"rep_outsw 1111001101101111",
    u"rep_stosb 1111001110101010",
    u"rep_stosw 1111001110101011",
    u"repe_cmpsb 1111001110100110",
    u"repe_cmpsw 1111001110100111",
    u"repe_scasb 1111001110101110",
    u"repe_scasw 1111001110101111",
    u"repne_cmpsb 1111001010100110",
    u"repne_cmpsw 1111001010100111",
    u"repne_scasb 1111001010101110",
    u"repne_scasw 1111001010101111",
    u"ret 11000011|i16:11000010aaaaaaaaaaaaaaaa",
    u"retf 11001011|i16:11001010aaaaaaaaaaaaaaaa",
    u"rol "
    u"r8:1101000011000aaa|r16:1101000111000aaa|r8,cl:1101001011000aaa|r16,cl:1101001111000aaa|r8,"
    u"i8:"
    u"1100000011000aaabbbbbbbb|r16,i8:1100000111000aaabbbbbbbb|m8,i8:11000000aa000aaabbbbbbbb|m16,"
    u"i8:11000001aa000aaabbbbbbbb|m8,cl:11010010aa000aaa|m16,cl:11010011aa000aaa|m8:"
    u"11010000aa000aaa|m16:11010001aa000aaa",
    u"ror "
    u"r8:1101000011001aaa|r16:1101000111001aaa|r8,cl:1101001011001aaa|r16,cl:1101001111001aaa|r8,"
    u"i8:"
    u"1100000011001aaabbbbbbbb|r16,i8:1100000111001aaabbbbbbbb|m8,i8:11000000aa001aaabbbbbbbb|m16,"
    u"i8:11000001aa001aaabbbbbbbb|m8,cl:11010010aa001aaa|m16,cl:11010011aa001aaa|m8:"
    u"11010000aa001aaa|m16:11010001aa001aaa",
    u"sahf 10011110",
    u"sbb "
    u"r8,r8:0001100011bbbaaa|r8,r8:0001101011aaabbb|r16,r16:0001100111bbbaaa|r16,r16:"
    u"0001101111aaabbb|m8,i8:10000000aa011aaabbbbbbbb|m16,i16:10000001aa011aaabbbbbbbbbbbbbbbb|al,"
    u"i8:00011100bbbbbbbb|ax,i16:00011101bbbbbbbbbbbbbbbb|r8,i8:1000000011011aaabbbbbbbb|r16,i16:"
    u"1000000111011aaabbbbbbbbbbbbbbbb|r8,m8:00011010bbaaabbb|r16,m16:00011011bbaaabbb|m8,r8:"
    u"00011000aabbbaaa|m16,r16:00011001aabbbaaa",
    u"scasb 10101110",
    u"scasw 10101111",
    u"set cc,r8:000011111001aaaa11000bbb|cc,m8:000011111001aaaabb000bbb",
    u"sgdt m16:0000111100000001aa000aaa",
    u"shl "
    u"r8:1101000011100aaa|r16:1101000111100aaa|r8,cl:1101001011100aaa|r16,cl:1101001111100aaa|r8,"
    u"i8:"
    u"1100000011100aaabbbbbbbb|r16,i8:1100000111100aaabbbbbbbb|m8,i8:11000000aa100aaabbbbbbbb|m16,"
    u"i8:11000001aa100aaabbbbbbbb|m8,cl:11010010aa100aaa|m16,cl:11010011aa100aaa|m8:"
    u"11010000aa100aaa|m16:11010001aa100aaa",
    u"sal "
    u"r8:1101000011100aaa|r16:1101000111100aaa|r8,cl:1101001011100aaa|r16,cl:1101001111100aaa|r8,"
    u"i8:"
    u"1100000011100aaabbbbbbbb|r16,i8:1100000111100aaabbbbbbbb|m8,i8:11000000aa100aaabbbbbbbb|m16,"
    u"i8:11000001aa100aaabbbbbbbb|m8,cl:11010010aa100aaa|m16,cl:11010011aa100aaa|m8:"
    u"11010000aa100aaa|m16:11010001aa100aaa",
    u"shld "
    u"r16,r16,i8:000011111010010011bbbaaacccccccc|m16,r16,i8:0000111110100100aabbbaaacccccccc|r16,"
    u"r16,cl:000011111010010111bbbaaa|m16,r16,cl:0000111110100101aabbbaaa",
    u"shr "
    u"r8:1101000011101aaa|r16:1101000111101aaa|r8,cl:1101001011101aaa|r16,cl:1101001111101aaa|r8,"
    u"i8:"
    u"1100000011101aaabbbbbbbb|r16,i8:1100000111101aaabbbbbbbb|m8,i8:11000000aa101aaabbbbbbbb|m16,"
    u"i8:11000001aa101aaabbbbbbbb|m8,cl:11010010aa101aaa|m16,cl:11010011aa101aaa|m8:"
    u"11010000aa101aaa|m16:11010001aa101aaa",
    u"sar "
    u"r8:1101000011111aaa|r16:1101000111111aaa|r8,cl:1101001011111aaa|r16,cl:1101001111111aaa|r8,"
    u"i8:"
    u"1100000011111aaabbbbbbbb|r16,i8:1100000111111aaabbbbbbbb|m8,i8:11000000aa111aaabbbbbbbb|m16,"
    u"i8:11000001aa111aaabbbbbbbb|m8,cl:11010010aa111aaa|m16,cl:11010011aa111aaa|m8:"
    u"11010000aa111aaa|m16:11010001aa111aaa",
    u"shrd "
    u"r16,r16,i8:000011111010110011bbbaaacccccccc|m16,r16,i8:0000111110101100aabbbaaacccccccc|r16,"
    u"r16,cl:000011111010110111bbbaaa|m16,r16,cl:0000111110101101aabbbaaa",
    u"sidt m16:0000111100000001aa001aaa",
    u"sldt r16:000011110000000011000aaa|m16:0000111100000000aa000aaa",
    u"smsw r16:000011110000000111100aaa|m16:0000111100000001aa100aaa",
    u"stc 11111001",
    u"std 11111101",
    u"sti 11111011",
    u"stosb 10101010",
    u"stosw 10101011",
    u"str r16:000011110000000011001aaa|m16:0000111100000000aa001aaa",
    u"sub "
    u"r8,r8:0010100011bbbaaa|r16,r16:0010100111bbbaaa|r8,r8:0010101011aaabbb|r16,r16:"
    u"0010101111aaabbb|al,i8:00101100bbbbbbbb|ax,i16:00101101bbbbbbbbbbbbbbbb|r8,i8:"
    u"1000000011101aaabbbbbbbb|r16,i16:1000000111101aaabbbbbbbbbbbbbbbb|m8,i8:"
    u"10000000aa101aaabbbbbbbb|m16,i16:10000001aa101aaabbbbbbbbbbbbbbbb|m8,r8:00101000aabbbaaa|m16,"
    u"r16:00101001aabbbaaa|r8,m8:00101010bbaaabbb|r16,m16:00101011bbaaabbb",
    u"test "
    u"r8,r8:1000010011aaabbb|r16,r16:1000010111aaabbb|al,i8:10101000bbbbbbbb|ax,i16:"
    u"10101001bbbbbbbbbbbbbbbb|r8,i8:1111011011000aaabbbbbbbb|r16,i16:"
    u"1111011111000aaabbbbbbbbbbbbbbbb|m8,i8:11110110aa000aaabbbbbbbb|m16,i16:"
    u"11110111aa000aaabbbbbbbbbbbbbbbb|m8,r8:10000100aabbbaaa|m16,r16:10000101aabbbaaa",
    u"verr r16:000011110000000011100aaa|m16:0000111100000000aa100aaa",
    u"verw r16:000011110000000011101aaa|m16:0000111100000000aa101aaa",
    u"wait 10011011",
    u"xadd "
    u"r8,r8:000011111100000011bbbaaa|r16,r16:000011111100000111bbbaaa|m8,r8:"
    u"0000111111000000aabbbaaa|m16,r16:0000111111000001aabbbaaa",
    u"xchg "
    u"ax,r16:10010bbb|r16,ax:10010aaa|r8,r8:1000011011aaabbb|r16,r16:1000011111bbbaaa|m8,r8:"
    u"10000110aabbbaaa|m16,r16:10000111aabbbaaa|r8,m8:10000110bbaaabbb|r16,m16:10000111bbaaabbb",
    u"xlatb 11010111",
    u"xor "
    u"r8,r8:0011000011bbbaaa|r16,r16:0011000111bbbaaa|r8,r8:0011001011aaabbb|r16,r16:"
    u"0011001111aaabbb|al,i8:00110100bbbbbbbb|ax,i16:00110101bbbbbbbbbbbbbbbb|r8,i8:"
    u"1000000011110aaabbbbbbbb|r16,i16:1000000111110aaabbbbbbbbbbbbbbbb|m8,i8:"
    u"10000000aa110aaabbbbbbbb|m16,i16:10000001aa110aaabbbbbbbbbbbbbbbb|m8,r8:00110000aabbbaaa|m16,"
    u"r16:00110001aabbbaaa|r8,m8:00110010bbaaabbb|r16,m16:00110011bbaaabbb",
    u"db i8:aaaaaaaa",
    u"dw i16:aaaaaaaaaaaaaaaa",
};

}  // namespace brisel
