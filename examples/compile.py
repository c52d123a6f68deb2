#!/usr/bin/env python3
"""compile.py OUTPUT: compiles the host's sample program into OUTPUT with the assembler library,
driven by member names through IDispatch (the brisel_com module of the development kit)."""

import sys

import brisel_com

# The host's sample, each line ended by CR LF as the library reads them.
PROGRAM = "".join(line + "\r\n" for line in [
    "org     $0100", "mov     ah,$13", "mov     al,$01", "mov     bh,$00", "mov     bl,$E9",
    "mov     cx,$0005", "mov     dh,$0C", "mov     dl,$23", "push    cs", "pop     es",
    "mov     bp,@word", "int     $10", "xor     ah,ah", "int     $16", "int     $20", "word:",
    'db      "Hello"',
])

# mov r8,imm8 is B0+r, mov r16,imm16 B8+r, push cs 0E, pop es 07, int imm8 CD, xor r/m8,r8 30 /r;
# the string lies at 0100h + 28 = 011Ch.
EXPECTED = bytes.fromhex(
    "B413 B001 B700 B3E9 B90500 B60C B223 0E 07 BD1C01 CD10 30E4 CD16 CD20") + b"Hello"


def main(argv):
    if len(argv) != 2:
        print("usage: compile.py OUTPUT", file=sys.stderr)
        return 2
    output = argv[1]
    with brisel_com.Session():
        assembler = brisel_com.Dispatch("Morlax.Ассемблер")
        assembler.Код = PROGRAM
        assembler.FileName = output
        if assembler.FileName != output or assembler.Код != PROGRAM:
            print("compile.py: the properties do not read back as written", file=sys.stderr)
            return 1
        assembler.Компилировать()
        assembler.release()
    with open(output, "rb") as f:
        written = f.read()
    if written != EXPECTED:
        print("compile.py: %s holds %d bytes, not the %d of the program"
              % (output, len(written), len(EXPECTED)), file=sys.stderr)
        return 1
    print("compile.py: %s holds the program (%d bytes)" % (output, len(written)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
