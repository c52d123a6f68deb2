"""Random programs for differential runs of two brisel commands.

A case is a folder's worth of files (the main source, include files, sometimes a file in the
output's place) and the command line to run in it. The programs lean towards what the compiler
must get exactly right: every result code, include files and their failures, labels (local,
duplicated, missing), db strings with unclosed quotes and high bytes, numbers of every width and
spelling, memory operands good and bad, and jumps whose targets lie far enough away that their
short forms must grow. Everything is drawn from one seeded generator, so a seed names a case.
"""

import random

REG8 = ["al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"]
REG16 = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"]
SEG = ["es", "cs", "ss", "ds", "fs", "gs"]
CONDITIONS = ["o", "no", "b", "nae", "ae", "nb", "e", "z", "ne", "nz", "be", "na", "a", "nbe",
              "s", "ns", "p", "pe", "po", "np", "l", "nge", "ge", "nl", "le", "ng", "g", "nle",
              "c", "xx"]
BASES = ["bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx", "si+bx", "bx+bx", "xx", ""]

NO_OPERANDS = ["aaa", "aad", "aam", "aas", "cbw", "clc", "cld", "cli", "clts", "cmc", "cpuid",
               "cwd", "cwde", "daa", "das", "hlt", "into", "iret", "lahf", "leave", "lock", "nop",
               "popa", "popf", "pusha", "pushf", "sahf", "stc", "std", "sti", "wait", "xlatb",
               "movsb", "movsw", "cmpsb", "cmpsw", "stosb", "stosw", "lodsb", "lodsw", "scasb",
               "scasw", "insb", "insw", "outsb", "outsw", "rep_movsb", "rep_stosw", "repe_cmpsb",
               "repne_scasw", "rep_insb", "rep_outsw", "ret", "retf"]
TWO_OPERANDS = ["mov", "add", "or", "adc", "sbb", "and", "sub", "xor", "cmp", "test", "xchg",
                "lea", "lds", "les", "lfs", "lgs", "lss", "bound", "arpl", "bsf", "bsr", "bt",
                "btc", "btr", "bts", "lar", "lsl", "movsx", "movzx", "xadd", "imul", "in", "out",
                "movm", "enter", "callf", "jmpf"]
ONE_OPERAND = ["inc", "dec", "not", "neg", "mul", "imul", "div", "idiv", "push", "pop", "int",
               "ret", "retf", "call", "jmp", "sgdt", "sidt", "lgdt", "lidt", "smsw", "lmsw",
               "sldt", "str", "lldt", "ltr", "verr", "verw", "rol", "ror", "rcl", "rcr", "shl",
               "sal", "shr", "sar"]
SHIFTS = ["rol", "ror", "rcl", "rcr", "shl", "sal", "shr", "sar", "shld", "shrd"]
LOOPS = ["loop", "loopz", "loope", "loopnz", "loopne", "jcxz"]
UNKNOWN = ["frob", "MOV", "Nop", "movv", "jmpx", "include2", "DB", "Include", "org2"]

# Bytes of Windows-1251 that are letters, signs and the one code without a character (98h).
HIGH_BYTES = [0xC0, 0xE0, 0xFF, 0xA8, 0xB8, 0x98, 0x80, 0xB9, 0xAB]


class Program:
    """One case: files by name (bytes) and the arguments of the compile."""

    def __init__(self, rng):
        self.rng = rng
        self.files = {}
        self.labels = []  # global labels defined so far
        self.locals = []  # local labels under the last global label
        self.args = []
        self.stdin = None


def number(rng, wide=None):
    """A number operand in one of the spellings the source allows, mostly of a width that fits."""
    if wide is None:
        wide = rng.random() < 0.5
    value = rng.randrange(0x10000 if wide else 0x100)
    kind = rng.random()
    if kind < 0.35:
        return str(value)
    if kind < 0.7:
        digits = 4 if wide else 2
        text = format(value, "0%dX" % digits)
        return "$" + (text.lower() if rng.random() < 0.3 else text)
    if kind < 0.8 and not wide:
        c = rng.choice("AZaz09!#%&*+-/<=>?^_~'")
        return '"%s"' % c
    odd = ["5", "$5", "$005", "$00005", "123456", "70000", "5abc", "$zz", "$", "0", "-1",
           "$AE", "ae", "$BE", "2147483647", "4294967296", "$FFFF", "65535", "65536", "00"]
    return rng.choice(odd)


def memory(rng, p):
    size = rng.choice("bw") if rng.random() < 0.97 else rng.choice(["B", "d", ""])
    r = rng.random()
    if r < 0.25 and p.labels:
        inner = "@" + rng.choice(p.labels)
    elif r < 0.35:
        inner = number(rng, True)
    elif r < 0.45:
        inner = rng.choice(BASES) + "+@" + (rng.choice(p.labels) if p.labels else "nowhere")
    elif r < 0.52:
        # A displacement summed of references and numbers, with base registers or without.
        terms = ["@" + (rng.choice(p.labels) if p.labels else "nowhere")]
        terms += [format(rng.randrange(0x100), "02X") if rng.random() < 0.6 else
                  format(rng.randrange(0x10000), "04X") if rng.random() < 0.6 else
                  "@" + (rng.choice(p.labels) if p.labels else "nowhere")
                  for _ in range(rng.randint(1, 2))]
        rng.shuffle(terms)
        base = rng.choice(VALID_BASES) + "+" if rng.random() < 0.6 else ""
        inner = base + "+".join(terms)
    else:
        inner = rng.choice(BASES)
        if rng.random() < 0.5:
            inner += "+" + number(rng, rng.random() < 0.4)
        if rng.random() < 0.05:
            inner += "+" + number(rng)
    close = "]" if rng.random() < 0.97 else rng.choice(["", ")", "]]"])
    return "%s[%s%s" % (size, inner, close)


def reference(rng, p):
    r = rng.random()
    if r < 0.6 and p.labels:
        return "@" + rng.choice(p.labels)
    if r < 0.8 and p.locals:
        return "@." + rng.choice(p.locals)
    if r < 0.9:
        return "@" + rng.choice(["nowhere", "L1", "Start", "x"])
    return "@" + rng.choice(p.labels or ["a"]) + rng.choice(["", "x", "."])


def operand(rng, p, kind=None):
    kind = kind or rng.choice(["r8", "r16", "r16", "imm", "mem", "ref", "seg", "odd"])
    if kind == "r8":
        return rng.choice(REG8)
    if kind == "r16":
        return rng.choice(REG16)
    if kind == "seg":
        return rng.choice(SEG)
    if kind == "imm":
        return number(rng)
    if kind == "mem":
        return memory(rng, p)
    if kind == "ref":
        return reference(rng, p)
    return rng.choice(["AX", "r8", "i8", "i16", "m16", "cc", "sr", "", "al ", "a l", '"AB"',
                       '"x', "[bx]", "b[]", "b[", "w[", "+", "@", "@.", "bx+si", "\tax"])


def instruction(rng, p):
    """One instruction line without its label."""
    r = rng.random()
    if r < 0.1:
        return rng.choice(NO_OPERANDS) + rng.choice(["", "", " ", "  ; done"])
    if r < 0.22:
        cc = rng.choice(CONDITIONS)
        mnemonic = rng.choice(["j", "set"]) + cc
        if mnemonic.startswith("j"):
            target = reference(rng, p) if rng.random() < 0.85 else number(rng)
        else:
            target = rng.choice([rng.choice(REG8), memory(rng, p), "ax"])
        return "%s %s" % (mnemonic, target) if rng.random() < 0.97 else mnemonic
    if r < 0.32:
        mnemonic = rng.choice(["jmp", "call", "jmp", "jcxz"] + LOOPS)
        target = reference(rng, p) if rng.random() < 0.8 else operand(rng, p)
        return "%s %s" % (mnemonic, target)
    if r < 0.45:
        mnemonic = rng.choice(ONE_OPERAND)
        return "%s %s" % (mnemonic, operand(rng, p))
    if r < 0.85:
        mnemonic = rng.choice(TWO_OPERANDS + SHIFTS)
        ops = [operand(rng, p), operand(rng, p)]
        if mnemonic in ("shld", "shrd") or rng.random() < 0.03:
            ops.append(rng.choice(["cl", number(rng, False), "ax"]))
        if rng.random() < 0.02:
            ops.append("dx")
        sep = rng.choice([",", ",", ",", ", ", " ,"])
        return "%s %s" % (mnemonic, sep.join(ops))
    if r < 0.9:
        return "%s %s" % (rng.choice(UNKNOWN), operand(rng, p))
    if r < 0.95:
        return "dw %s" % rng.choice([number(rng, True), reference(rng, p), number(rng, False)])
    return "mov %s,%s" % (rng.choice(REG16), reference(rng, p))


def db_line(rng):
    pieces = []
    for _ in range(rng.randrange(1, 5)):
        r = rng.random()
        if r < 0.45:
            pieces.append(number(rng, False))
        elif r < 0.9:
            chars = "".join(rng.choice('abc XYZ;,:$@"') for _ in range(rng.randrange(0, 8)))
            pieces.append('"%s"' % chars)
        elif r < 0.95:
            pieces.append('"open' if rng.random() < 0.5 else '"')
        else:
            pieces.append(rng.choice(["ax", "@x", "300", "$1234"]))
    return "db " + ",".join(pieces)


def label_text(rng, p, local):
    if local:
        name = rng.choice(["loop", "next", "a", "skip", "done"]) + str(rng.randrange(4))
        if rng.random() < 0.9:
            p.locals.append(name)
        return "." + name
    if rng.random() < 0.04 and p.labels:
        return rng.choice(p.labels)  # defined twice
    name = rng.choice(["start", "L", "data", "proc", "x", "Start", "tab"]) + str(
        rng.randrange(1000))
    p.labels.append(name)
    p.locals = []
    return name


def line(rng, p, in_include=False):
    r = rng.random()
    if r < 0.06:
        return ""
    if r < 0.1:
        return rng.choice(["; comment", "   ", "\t; tab", ";", "  ;;; x"])
    label = ""
    if rng.random() < 0.25:
        label = label_text(rng, p, rng.random() < 0.35) + rng.choice([":", ": ", ":  "])
        if rng.random() < 0.2:
            return label.rstrip()
    r = rng.random()
    if r < 0.06:
        body = db_line(rng)
    elif r < 0.075:
        body = "rb %s" % rng.choice([number(rng, True), number(rng, False), "5", "ax"])
    elif r < 0.085:
        body = "org %s" % rng.choice(["$0100", "$0200", "256", "5", "$7FF0", "@x"])
    elif r < 0.09 and not in_include:
        body = "include " + rng.choice(["lib.inc", "missing.inc", "lib.inc,x", '"lib.inc"'])
    elif r < 0.093 and in_include:
        body = "include other.inc"
    else:
        body = instruction(rng, p)
    text = (rng.choice(["", " ", "\t"]) if rng.random() < 0.1 else "") + label + body
    if rng.random() < 0.1:
        text += rng.choice([" ; note", ";x", "  ; \xe0\xe1"])
    return text


def far_jumps(rng, p):
    """A stretch of jumps that cross a body long enough that some must grow to their long form,
    which then pushes others over the edge."""
    out = []
    count = rng.randrange(3, 40)
    names = ["far%d_%d" % (rng.randrange(10 ** 6), i) for i in range(count)]
    p.labels.extend(names)
    for i, name in enumerate(names):
        out.append("%s %s" % (rng.choice(["jne", "jmp", "je", "jb", "call", "jmp"]),
                              "@" + rng.choice(names)))
        for _ in range(rng.randrange(0, 8)):
            out.append(rng.choice(["mov ax,1234", "add bx,$0102", "nop", "mov w[bx+si+40],cx",
                                   "db 1,2,3,4,5,6,7,8"]))
        out.append(name + ":")
        if rng.random() < 0.3:
            out.append("rb %d" % rng.randrange(1, 130))
    if rng.random() < 0.3:
        out.append(rng.choice(LOOPS) + " @" + names[0])
    return out


VALID_BASES = ["bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"]


def imm(rng, wide):
    if wide:
        value = rng.randrange(0x100, 0x10000) if rng.random() < 0.5 else rng.randrange(0x10000)
        return str(value) if value >= 0x100 and rng.random() < 0.5 else "$%04X" % value
    value = rng.randrange(0x100)
    r = rng.random()
    if r < 0.4:
        return str(value)
    if r < 0.5 and 33 <= value < 127 and chr(value) not in '"\';,':
        return '"%s"' % chr(value)
    return "$%02x" % value if rng.random() < 0.3 else "$%02X" % value


def valid_memory(rng, wide, target=None):
    size = "w" if wide else "b"
    r = rng.random()
    if target and r < 0.3:
        return "%s[@%s]" % (size, target)
    if target and r < 0.5:
        return "%s[%s+@%s]" % (size, rng.choice(VALID_BASES), target)
    # Numbers inside brackets are written as the digits themselves: they are not normalised.
    if r < 0.6:
        return "%s[%04X]" % (size, rng.randrange(0x10000))
    base = rng.choice(VALID_BASES)
    if rng.random() < 0.5:
        return "%s[%s]" % (size, base)
    if rng.random() < 0.4:
        disp = "%04X" % rng.randrange(0x10000)
    else:
        disp = ("%02x" if rng.random() < 0.2 else "%02X") % rng.randrange(0x100)
    return "%s[%s+%s]" % (size, base, disp)


def valid_instruction(rng, target, local):
    """A line that assembles (given that `target` and `local` get defined)."""
    ref = "@" + target
    lref = "@." + local if local else ref
    r8, r16 = rng.choice(REG8), rng.choice(REG16)
    arith = rng.choice(["add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"])
    shift = rng.choice(["rol", "ror", "rcl", "rcr", "shl", "sal", "shr", "sar"])
    choices = [
        lambda: rng.choice(NO_OPERANDS),
        lambda: "mov %s,%s" % (r16, rng.choice(REG16)),
        lambda: "mov %s,%s" % (r8, rng.choice(REG8)),
        lambda: "mov %s,%s" % (r16, imm(rng, True)),
        lambda: "mov %s, %s" % (r8, imm(rng, False)),
        lambda: "mov %s,%s" % (r16, valid_memory(rng, True, target)),
        lambda: "mov %s,%s" % (valid_memory(rng, False, target), r8),
        lambda: "mov %s,%s" % (valid_memory(rng, True), imm(rng, True)),
        lambda: "%s %s,%s" % (arith, r16, imm(rng, True)),
        lambda: "%s %s,%s" % (arith, r8, imm(rng, False)),
        lambda: "%s %s,%s" % (arith, valid_memory(rng, True, target), r16),
        lambda: "%s %s,%s" % (arith, r16, rng.choice(REG16)),
        lambda: "%s %s" % (shift, rng.choice([r8, r16, valid_memory(rng, True)])),
        lambda: "%s %s,%s" % (shift, r16, rng.choice(["cl", imm(rng, False)])),
        lambda: "push %s" % rng.choice([r16, rng.choice(SEG), imm(rng, True), ref]),
        lambda: "pop %s" % rng.choice([r16, "ds", "es", "fs", "gs", valid_memory(rng, True)]),
        lambda: "%s %s" % (rng.choice(["inc", "dec", "not", "neg", "mul", "div"]),
                           rng.choice([r8, r16, valid_memory(rng, False)])),
        lambda: "int %s" % imm(rng, False),
        lambda: "%s %s" % (rng.choice(["jmp", "call", "jmp"]), rng.choice([ref, lref])),
        lambda: "j%s %s" % (rng.choice(CONDITIONS[:28]), rng.choice([ref, lref])),
        lambda: "set%s %s" % (rng.choice(CONDITIONS[:28]), r8),
        lambda: "%s %s" % (rng.choice(LOOPS), lref if rng.random() < 0.95 else ref),
        lambda: "mov %s,%s" % (r16, ref),
        lambda: "lea %s,%s" % (r16, valid_memory(rng, True, target)),
        lambda: "xchg ax,%s" % r16,
        lambda: rng.choice(["in al,dx", "out dx,ax", "in al,$60", "out $20,al"]),
        lambda: "dw %s" % rng.choice([ref, imm(rng, True)]),
        lambda: "db %s" % ",".join(imm(rng, False) for _ in range(rng.randrange(1, 6))),
        lambda: 'db "%s",0' % "".join(rng.choice("Hello, world ;:") for _ in range(6)),
        lambda: "rb %s" % imm(rng, False),
        lambda: "shld %s,%s,%s" % (r16, rng.choice(REG16), imm(rng, False)),
        lambda: "movzx %s,%s" % (r16, rng.choice([r8, valid_memory(rng, False)])),
        lambda: "enter %s,%s" % (imm(rng, True), imm(rng, False)),
        lambda: "ret %s" % imm(rng, True),
    ]
    return rng.choice(choices)()


# Lines that fail in one given way each, so that every result code turns up in programs that
# would otherwise succeed.
FAILING_LINES = [
    "frob ax", "MOV ax,bx", "mov ax,5", "mov ax,bx,cx", "mov al,b[xx]", "mov al,b[bx+123]",
    "inc r8", "int i8", 'db "open', "db 1,\"x", "loop @far_away", "jcxz @far_away",
    "jmp @nowhere", "mov ax,w[@nowhere]", "include missing.inc", "include lib.inc,2",
    "twice: nop", "mov ax,@Twice", "org $7FF0", "rb $7FFF", "mov w[bx],es", "pop w[bp+si+$1]",
    "shl ax,al", "push 05", "j xx,@twice", "mov ax,\"AB\"", "out $300,al", "db \"\"",
]


def valid_program(rng, p):
    """A program that assembles, now and then with one failing line put in."""
    lines = ["org $0100"] if rng.random() < 0.8 else []
    size = rng.choice([5, 20, 60, 150]) if rng.random() < 0.95 else rng.randrange(300, 3000)
    names = ["g%d" % i for i in range(max(2, size // 6))]
    defined, local, locals_here = [], None, []
    pending = list(names)
    rng.shuffle(pending)
    while len(lines) < size:
        r = rng.random()
        if r < 0.08 and pending:
            name = pending.pop()
            defined.append(name)
            locals_here = []
            lines.append(name + rng.choice([":", ": nop", ":  mov ax,bx"]))
            continue
        if r < 0.12:
            local = "l%d" % rng.randrange(6)
            if local in locals_here:
                continue
            locals_here.append(local)
            lines.append("." + local + ":")
            continue
        if r < 0.14:
            lines.append(rng.choice(["", "; comment", "   ", "  ;x"]))
            continue
        target = rng.choice(names)
        text = valid_instruction(rng, target, rng.choice(locals_here) if locals_here else None)
        if "@." in text and not locals_here:
            text = "nop"
        lines.append(text)
        if rng.random() < 0.01:
            lines.extend(far_jumps(rng, p))
    lines.extend(name + ":" for name in pending)
    lines.append("twice:")
    if rng.random() < 0.4:
        lines.insert(rng.randrange(len(lines) + 1), rng.choice(FAILING_LINES))
    if rng.random() < 0.1:
        lines.insert(rng.randrange(len(lines)), "far_away:")
        lines.append("rb 200")
        lines.append("nop")
    return lines


def encode_lines(rng, lines, include=False):
    """The text as bytes: CR LF mostly, also LF alone, CR alone, no end at the end."""
    ends = ["\r\n"] * 6 + ["\n"] * 3 + ["\r"]
    end = rng.choice(ends)
    mixed = rng.random() < 0.1
    out = []
    for text in lines:
        out.append(text)
        out.append(rng.choice(ends) if mixed else end)
    if out and rng.random() < 0.15:
        out.pop()
    data = "".join(out).encode("latin-1")
    if rng.random() < 0.05:
        data = bytes(rng.choice(HIGH_BYTES) if rng.random() < 0.02 else b for b in data)
    if not include and rng.random() < 0.02:
        data = b"\xef\xbb\xbf" + data
    return data


def make_case(seed):
    rng = random.Random(seed)
    p = Program(rng)
    lines = []
    if rng.random() < 0.55:
        lines = valid_program(rng, p)
    else:
        if rng.random() < 0.7:
            lines.append("org $0100")
        size = rng.choice([3, 10, 20, 40, 80]) if rng.random() < 0.97 else rng.randrange(200, 2000)
        while len(lines) < size:
            if rng.random() < 0.03:
                lines.extend(far_jumps(rng, p))
            else:
                lines.append(line(rng, p))
        # Keep some programs clean, so that most of the passes run to their end.
        if rng.random() < 0.5:
            lines = [l for l in lines if clean(l)]
    if rng.random() < 0.01:
        lines.append("rb 32760")
        lines.append("db 1,2,3,4,5,6,7,8,9")
    if rng.random() < 0.25:
        lines.insert(rng.randrange(len(lines) + 1), "include lib.inc")
    main = encode_lines(rng, lines)
    p.files["main.asm"] = main
    if rng.random() < 0.6:
        if rng.random() < 0.5:
            inc = [valid_instruction(rng, "twice", None) for _ in range(rng.randrange(0, 15))]
            if rng.random() < 0.2:
                inc.insert(rng.randrange(len(inc) + 1), rng.choice(FAILING_LINES + ["include x"]))
        else:
            inc = [line(rng, p, in_include=True) for _ in range(rng.randrange(0, 15))]
        p.files["lib.inc"] = encode_lines(rng, inc, include=True)
    if rng.random() < 0.1:
        p.files["other.inc"] = b"nop\r\n"

    source = "main.asm"
    if rng.random() < 0.05:
        p.stdin = main
        source = "-"
    output = "out.com"
    r = rng.random()
    if r < 0.02 and "lib.inc" in p.files:
        output = "lib.inc"  # an output over an include file must fail and leave it alone
    elif r < 0.03:
        output = "no/such/dir/out.com"
    elif r < 0.05:
        p.files["out.com"] = b"old contents that are longer than the program\n"
    args = [source, "-o", output]
    if rng.random() < 0.5:
        args += ["-l", "out.lst"]
    if rng.random() < 0.4:
        args += ["-M", "out.d"]
    if source != "-" and rng.random() < 0.1:
        args = [source] + args[1:] if rng.random() < 0.5 else [source]
    p.args = args
    return p


def clean(text):
    """Whether a line avoids the spellings that fail at once (so a clean program gets further)."""
    bad = ("frob", "MOV", "Nop", "movv", "jmpx", "include2", "DB", "Include", "org2", "nowhere",
           '"open', "missing", "@x", "@L1", "@Start")
    return not any(b in text for b in bad)


def encode_case(seed):
    """A statement text for --encode, as the fuzzers and the tests write them."""
    rng = random.Random(seed)
    p = Program(rng)
    text = instruction(rng, p)
    parts = text.split(" ", 1)
    ops = parts[1] if len(parts) > 1 else ""
    return "%s %s" % (parts[0], ops.replace(" ", ""))
