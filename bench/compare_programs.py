"""Programs for bench/compare: one program, described once, written out in our syntax and in the
syntax of each peer (NASM and YASM share one syntax; FASM has its own).

Every construct here is chosen so that all four assemblers agree on its bytes:
- 16-bit arithmetic with a small immediate is the full imm16 form (we have no sign-extended imm8
  form), so the peers get `strict word` / `word` there;
- a displacement is 8-bit exactly when it fits in a signed byte and is not zero, since the peers
  pick the smallest form (`[bp]` is the one zero displacement; every assembler gives it disp8 0);
- AL/AX to and from a direct address is `movm` for us, the A0..A3 form that the peers choose;
- no `test` or `xchg` between two different registers other than AX (the operand order in the
  ModRM byte differs between the assemblers);
- jumps are written without a size, so each assembler picks short where the target is in range.
"""

import random

SIGN_EXTENDED = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp", "push"}
SHIFTS = {"rol", "ror", "rcl", "rcr", "shl", "sal", "shr", "sar"}


class Reg:
    __slots__ = ("name",)

    def __init__(self, name):
        self.name = name


class Imm:
    """An immediate. `wide` is the operand size of the instruction (16-bit), not of the value."""

    __slots__ = ("value", "wide", "style")

    def __init__(self, value, wide, style="dec"):
        limit = 0xFFFF if wide else 0xFF
        assert 0 <= value <= limit, value
        assert style in ("dec", "hex", "char")
        assert style != "char" or (not wide and 32 <= value < 127 and chr(value) not in "\"'")
        self.value, self.wide, self.style = value, wide, style


class Ref:
    """A label reference; a name with a leading dot is local to the last global label."""

    __slots__ = ("name",)

    def __init__(self, name):
        self.name = name


class Mem:
    """b[...] / w[...]: a base (bx, si, bx+di, ...) with an optional displacement, or a direct
    address (base None) that is a label or a number."""

    __slots__ = ("wide", "base", "disp")

    def __init__(self, wide, base, disp=None):
        if base is None:
            assert isinstance(disp, (Ref, int))
        elif disp is not None:
            assert disp != 0 and -0x8000 <= disp <= 0x7FFF, disp
        self.wide, self.base, self.disp = wide, base, disp

    def short_disp(self):
        return isinstance(self.disp, int) and self.base is not None and -128 <= self.disp <= 127


class Line:
    """One source line: optional label, optional statement (mnemonic and operands), optional
    comment. `db` operands are ints and strs, `dw` operands ints, Refs and (value, "hex")."""

    __slots__ = ("label", "mnemonic", "operands", "comment", "indent")

    def __init__(self, label=None, mnemonic=None, operands=(), comment=None, indent=False):
        self.label, self.mnemonic, self.operands = label, mnemonic, list(operands)
        self.comment, self.indent = comment, indent


# ---------------------------------------------------------------------------------------------
# Writing a program out


def _hex_brisel(value, digits):
    return "%0*X" % (digits, value)


def _nasm_number(value, style):
    return "0x%X" % value if style == "hex" else str(value)


def _fasm_number(value, style):
    if style != "hex":
        return str(value)
    text = "%Xh" % value
    return "0" + text if text[0] in "ABCDEF" else text


def _signed16(value):
    return value - 0x10000 if value >= 0x8000 else value


class _Writer:
    """Operand spelling of one syntax."""

    def __init__(self, syntax):
        assert syntax in ("brisel", "nasm", "fasm")
        self.syntax = syntax

    def ref(self, ref):
        return "@" + ref.name if self.syntax == "brisel" else ref.name

    def number(self, value, style):
        return _nasm_number(value, style) if self.syntax == "nasm" else _fasm_number(value, style)

    def imm(self, imm, mnemonic):
        if self.syntax == "brisel":
            if imm.style == "char":
                return '"%s"' % chr(imm.value)
            if imm.style == "hex":
                return "$" + _hex_brisel(imm.value, 4 if imm.wide else 2)
            return str(imm.value)
        if imm.style == "char":
            return "'%s'" % chr(imm.value)
        text = self.number(imm.value, imm.style)
        if imm.wide and mnemonic in SIGN_EXTENDED and -128 <= _signed16(imm.value) <= 127:
            text = ("strict word " if self.syntax == "nasm" else "word ") + text
        return text

    def mem(self, mem, sized):
        if self.syntax == "brisel":
            inner = mem.base or ""
            if mem.base is None and isinstance(mem.disp, Ref):
                inner = self.ref(mem.disp)
            elif mem.base is None:
                inner = _hex_brisel(mem.disp, 4)
            elif mem.disp is not None:
                if mem.short_disp():
                    inner += "+" + _hex_brisel(mem.disp & 0xFF, 2)
                else:
                    inner += "+" + _hex_brisel(mem.disp & 0xFFFF, 4)
            return ("w[" if mem.wide else "b[") + inner + "]"
        if mem.base is None and isinstance(mem.disp, Ref):
            inner = self.ref(mem.disp)
        elif mem.base is None:
            inner = self.number(mem.disp, "hex")
        else:
            inner = mem.base
            if mem.disp is not None:
                style = "dec" if mem.short_disp() else "hex"
                sign = "-" if mem.disp < 0 else "+"
                inner += sign + self.number(abs(mem.disp), style)
        text = "[" + inner + "]"
        if sized:
            text = ("word " if mem.wide else "byte ") + text
        return text

    def operand(self, op, mnemonic, sized):
        if isinstance(op, Reg):
            return op.name
        if isinstance(op, Imm):
            return self.imm(op, mnemonic)
        if isinstance(op, Ref):
            return self.ref(op)
        if isinstance(op, Mem):
            return self.mem(op, sized)
        raise TypeError(op)

    def data(self, mnemonic, items):
        quote = "'" if self.syntax == "fasm" else '"'
        parts = []
        for item in items:
            if isinstance(item, str):
                parts.append(quote + item + quote)
            elif isinstance(item, Ref):
                parts.append(self.ref(item))
            elif isinstance(item, tuple):  # (value, style)
                value, style = item
                if self.syntax == "brisel":
                    parts.append("$" + _hex_brisel(value, 4 if mnemonic == "dw" else 2)
                                 if style == "hex" else str(value))
                else:
                    parts.append(self.number(value, style))
            else:
                parts.append(str(item))
        return ",".join(parts)

    def statement(self, line):
        m, ops = line.mnemonic, line.operands
        if m == "org":
            if self.syntax == "brisel":
                return "org", "$%04X" % ops[0]
            return "org", self.number(ops[0], "hex")
        if m == "rb":
            if self.syntax == "nasm":
                return "times", "%d db 0" % ops[0]
            return "rb", str(ops[0])
        if m in ("db", "dw"):
            return m, self.data(m, ops)
        if self.syntax == "brisel" and m == "mov" and len(ops) == 2:
            # AL/AX with a direct address: the short accumulator form, which the peers choose.
            a, b = ops

            def accumulator(op):
                return isinstance(op, Reg) and op.name in ("al", "ax")

            def direct(op):
                return isinstance(op, Mem) and op.base is None

            if accumulator(a) and direct(b):
                m, ops = "movm", [a, b.disp]
            elif direct(a) and accumulator(b):
                m, ops = "movm", [a.disp, b]
        if m in ("rep", "repe", "repne"):
            return (m + "_" + ops[0], "") if self.syntax == "brisel" else (m, ops[0])
        has_reg = any(isinstance(op, Reg) for op in ops)
        sized = m in SHIFTS or not has_reg
        if m == "lea":
            sized = False
        texts = []
        if m in SHIFTS and len(ops) == 1 and self.syntax != "brisel":
            ops = ops + [Imm(1, False)]
        for op in ops:
            if isinstance(op, Mem) and m == "movm":
                texts.append(self.operand(op, m, False))
            elif self.syntax == "brisel" and isinstance(op, Ref) and m == "movm":
                texts.append(self.ref(op))
            else:
                texts.append(self.operand(op, m, sized))
        return m, ",".join(texts)


def render(program, syntax):
    """The program as source text: `brisel`, `nasm` (NASM and YASM) or `fasm`."""
    writer = _Writer(syntax)
    out = []
    if syntax == "nasm":
        out.append("bits 16")
    elif syntax == "fasm":
        out.append("use16")
    for line in program:
        text = ""
        if line.label is not None:
            text = line.label + ":"
        if line.mnemonic is not None:
            mnemonic, operands = writer.statement(line)
            text = text.ljust(8) if len(text) < 8 else text + " "
            text += (mnemonic.ljust(8) + operands) if operands else mnemonic
        if line.comment is not None:
            if line.indent and not text:
                text = " " * 7
            if text:
                text = text.ljust(32) + " "
            text += "; " + line.comment if line.comment else ";"
        out.append(text.rstrip())
    return "\n".join(out) + "\n"


def statement_count(program):
    """The number of statements that our assembler keeps for the program: one a line, except
    that db gives one a byte."""
    count = 0
    for line in program:
        if line.mnemonic == "db":
            n = sum(len(item) if isinstance(item, str) else 1 for item in line.operands)
            count += n if n else 1
        else:
            count += 1
    return count


# ---------------------------------------------------------------------------------------------
# The mixed program

_WORDS = ("buffer", "counter", "pointer", "table", "entry", "record", "string", "checksum", "key",
          "handle", "segment", "offset", "length", "flag", "screen", "cursor", "column", "row",
          "byte", "word", "mask", "value", "total", "index", "limit", "queue", "slot", "block")
_VERBS = ("copies", "scans", "counts", "checks", "converts", "clears", "fills", "compares",
          "moves", "updates", "adds up", "walks", "tests", "prints", "reads", "stores")
_NOTES = ("keep the caller's registers", "next character", "past the end?", "count it",
          "one more", "wrap around", "low byte only", "restore", "done?", "skip the header",
          "upper half", "back to the top", "carry into the high word", "no match", "found it",
          "two bytes a step", "save for later", "fall through", "clear the flags", "set up")


def _r16(rng, exclude=()):
    return Reg(rng.choice([r for r in ("ax", "bx", "cx", "dx", "si", "di") if r not in exclude]))


def _r8(rng):
    return Reg(rng.choice(("al", "bl", "cl", "dl", "ah", "bh", "ch", "dh")))


def _short_disp(rng):
    return rng.choice((2, 4, 6, 8, 10, 12, 16, 32, 64, 126, -2, -4, -6, -8, -16, -128))


def _long_disp(rng):
    return rng.choice((0x100, 0x120, 0x200, 0x1F0, 0x400, 0x0800, 0x80, 0x7F00, -0x100, -0x81))


def _mem(rng, wide, label=None):
    kind = rng.randrange(6)
    if label is not None and kind < 2:
        return Mem(wide, None, Ref(label))
    base = rng.choice(("bx", "si", "di", "bp", "bx+si", "bx+di", "bp+si", "bp+di"))
    if kind == 2:
        return Mem(wide, base)  # [bp] included: every assembler gives it a zero disp8
    if kind == 5:
        return Mem(wide, base, _long_disp(rng))
    return Mem(wide, base, _short_disp(rng))


def _comment_block(rng, title):
    lines = [Line(comment="-" * 60), Line(comment=title), Line(comment="")]
    for _ in range(rng.randrange(1, 4)):
        lines.append(Line(comment="  %s %s the %s %s" % (
            rng.choice(("in: ", "out:", "uses:")), rng.choice(("si", "di", "ax", "cx", "bx")),
            rng.choice(_WORDS), rng.choice(_WORDS))))
    lines.append(Line(comment=""))
    for _ in range(rng.randrange(2, 7)):
        lines.append(Line(comment="  %s the %s and the %s; %s" % (
            rng.choice(_VERBS).capitalize(), rng.choice(_WORDS), rng.choice(_WORDS),
            rng.choice(_NOTES))))
    lines.append(Line(comment="-" * 60))
    return lines


def _note(rng, p=0.35):
    return rng.choice(_NOTES) if rng.random() < p else None


def _arith_lines(rng, count, var):
    """A few moves and arithmetic on registers, immediates and memory."""
    out = []

    def add(mnemonic, *operands):
        out.append(Line(None, mnemonic, operands))

    def pick(*choices):
        return rng.choice(choices)

    for _ in range(count):
        k = rng.randrange(24)
        if k == 0:
            add("mov", _r16(rng), Imm(rng.randrange(0x10000), True, "hex"))
        elif k == 1:
            add("mov", _r8(rng), Imm(rng.randrange(256), False))
        elif k == 2:
            a = _r16(rng)
            add(pick("add", "sub", "and", "or", "xor", "cmp", "adc"), a, _r16(rng, (a.name,)))
        elif k == 3:
            add(pick("add", "sub", "cmp", "and"), _r16(rng),
                Imm(pick(1, 2, 5, 16, 100, 127, 300, 0x1000), True))
        elif k == 4:
            add(pick("add", "sub", "cmp", "or", "and", "xor"), _r8(rng),
                Imm(rng.randrange(256), False, pick("dec", "hex")))
        elif k == 5:
            add("mov", _r16(rng), _mem(rng, True, var))
        elif k == 6:
            add("mov", _mem(rng, True, var), _r16(rng))
        elif k == 7:
            add("mov", _r8(rng), _mem(rng, False))
        elif k == 8:
            add(pick("add", "sub", "cmp"), _r16(rng), _mem(rng, True, var))
        elif k == 9:
            add(pick("inc", "dec"), _r16(rng))
        elif k == 10:
            add(pick("inc", "dec", "neg", "not"), _mem(rng, True, var))
        elif k == 11:
            add(pick("shl", "shr", "sar", "rol", "rcl"), _r16(rng), Imm(rng.randrange(2, 8), False))
        elif k == 12:
            add(pick("shl", "shr"), _r16(rng))
        elif k == 13:
            add("mov", _mem(rng, False), Imm(rng.randrange(256), False))
        elif k == 14:
            add("cmp", _mem(rng, True, var), Imm(pick(0, 1, 9, 0x200), True))
        elif k == 15:
            add(pick("xchg", "mov"), Reg("ax"), _r16(rng, ("ax",)))
        elif k == 16:
            add("push", Imm(pick(0, 7, 0x40, 0xB800, 0x1234), True, "hex"))
            add("pop", Reg("es"))
        elif k == 17:
            add("lea", _r16(rng), _mem(rng, True))
        elif k == 18:
            if rng.random() < 0.5:
                add("cwd")
                add(pick("div", "idiv"), _r16(rng, ("ax", "dx")))
            else:
                add(pick("mul", "imul", "div"), _r8(rng))
        elif k == 19:
            add(pick("shl", "shr", "sar", "rol", "ror"), _mem(rng, rng.random() < 0.5, var),
                Reg("cl"))
        elif k == 20:
            wide = rng.random() < 0.5
            mask = pick(1, 0x80, 0x8000 if wide else 0x40)
            add("test", _mem(rng, wide, var), Imm(mask, wide, "hex"))
        elif k == 21:
            add(pick("movzx", "movsx"), _r16(rng), _r8(rng))
        elif k == 22:
            wide = rng.random() < 0.5
            add(pick("adc", "sbb"), _mem(rng, wide, var), Imm(pick(0, 1, 3, 200), wide))
        else:
            add(pick("bt", "bts"), _r16(rng), Imm(rng.randrange(16), False))
        if rng.random() < 0.3:
            out[-1].comment = _note(rng, 1.0)
    return out


_CONDITIONS = ("je", "jne", "jz", "jnz", "jb", "jae", "ja", "jbe", "jl", "jge", "jg", "jle",
               "js", "jns")


def _routine(n, section, total, rng):
    """Routine n: label pN, its data dN (and scratch tN); eS is the failure exit of its
    section. References past the last routine go to `finish`."""
    name = "p%d" % n

    def routine_ref(k):
        return Ref("p%d" % k) if 0 <= k < (total if total is not None else k + 1) else Ref("finish")

    var = "d%d" % n
    kind = rng.randrange(6)
    title = " %s: %s the %s" % (name, rng.choice(_VERBS), rng.choice(_WORDS))
    lines = _comment_block(rng, title)
    data = []
    body = []
    L = body.append
    if kind == 0:  # copy a counted string, upper-casing it
        L(Line(name, "push", [Reg("si")], _note(rng, 1.0)))
        L(Line(None, "push", [Reg("di")]))
        L(Line(None, "cld"))
        L(Line(None, "mov", [Reg("cx"), Imm(rng.choice((8, 16, 32)), True)], "characters at most"))
        L(Line(None, "mov", [Reg("si"), Ref(var)]))
        L(Line(None, "mov", [Reg("di"), Ref(var)]))
        L(Line())
        L(Line(".top", "lodsb"))
        L(Line(None, "cmp", [Reg("al"), Imm(ord("a"), False, "char")]))
        L(Line(None, "jb", [Ref(".keep")], "not a small letter"))
        L(Line(None, "cmp", [Reg("al"), Imm(ord("z"), False, "char")]))
        L(Line(None, "ja", [Ref(".keep")]))
        L(Line(None, "sub", [Reg("al"), Imm(32, False)]))
        L(Line(".keep", "stosb"))
        L(Line(None, "loop", [Ref(".top")]))
        L(Line(None, "pop", [Reg("di")]))
        L(Line(None, "pop", [Reg("si")]))
        L(Line(None, "ret"))
        data.append(Line(var, "db", [rng.choice(_WORDS), 13, 10, "$"]))
    elif kind == 1:  # add up a table of words
        L(Line(name, "push", [Reg("bx")]))
        L(Line(None, "push", [Reg("cx")]))
        L(Line(None, "mov", [Reg("bx"), Ref(var)], "the table"))
        L(Line(None, "mov", [Reg("cx"), Imm(3, True)]))
        L(Line(None, "xor", [Reg("ax"), Reg("ax")]))
        L(Line(".next", "add", [Reg("ax"), Mem(True, "bx")]))
        L(Line(None, "inc", [Reg("bx")]))
        L(Line(None, "inc", [Reg("bx")], "two bytes a step"))
        L(Line(None, "loop", [Ref(".next")]))
        L(Line(None, "cmp", [Reg("ax"), Mem(True, None, Ref(var))]))
        L(Line(None, "jb", [Ref("e%d" % section)], "below the first entry"))
        L(Line(None, "mov", [Mem(True, None, Ref(var)), Reg("ax")]))
        L(Line(None, "pop", [Reg("cx")]))
        L(Line(None, "pop", [Reg("bx")]))
        L(Line(None, "ret"))
        data.append(Line(var, "dw", [(rng.randrange(0x10000), "hex")]))
        data.append(Line(None, "dw", [rng.randrange(1000)]))
        data.append(Line(None, "dw", [routine_ref(n - 1)], "where to go back to"))
    elif kind == 2:  # arithmetic on a stack frame
        frame = rng.random() < 0.3
        if frame:
            L(Line(name, "enter", [Imm(rng.choice((2, 4, 8)), True, "hex"), Imm(0, False)],
                   "room for the locals"))
        else:
            L(Line(name, "push", [Reg("bp")]))
            L(Line(None, "mov", [Reg("bp"), Reg("sp")]))
        L(Line(None, "mov", [Reg("ax"), Mem(True, "bp", 4)], "first argument"))
        L(Line(None, "mov", [Reg("dx"), Mem(True, "bp", 6)]))
        body.extend(_arith_lines(rng, rng.randrange(2, 5), var))
        L(Line(None, "cmp", [Reg("ax"), Imm(rng.choice((1000, 0x7F00, 200)), True)]))
        L(Line(None, rng.choice(("ja", "jg", "jae")), [routine_ref(n + 1)],
               "let the next one do it"))
        L(Line(None, "leave") if frame else Line(None, "pop", [Reg("bp")]))
        L(Line(None, "ret", [Imm(4, True)]))
        data.append(Line(var, "dw", [0]))
    elif kind == 3:  # dispatch on a character
        a, b = rng.sample(range(ord("a"), ord("z") + 1), 2)
        L(Line(name, "cmp", [Reg("al"), Imm(a, False, "char")]))
        L(Line(None, "je", [Ref(".a")]))
        L(Line(None, "cmp", [Reg("al"), Imm(b, False, "char")]))
        L(Line(None, "je", [Ref(".b")]))
        L(Line(None, "or", [Reg("al"), Reg("al")]))
        L(Line(None, "jz", [Ref("e%d" % section)], "nothing to do"))
        L(Line(None, "jmp", [routine_ref(n + rng.choice((3, 4, 6)))], "the general case"))
        L(Line())
        L(Line(".a", "call", [routine_ref(n - rng.choice((1, 2, 5, 9)))]))
        L(Line(None, "jmp", [Ref(".out")]))
        L(Line(".b", "call", [routine_ref(n + rng.choice((1, 2, 7)))]))
        L(Line(None, "inc", [Mem(True, None, Ref(var))], "count it"))
        L(Line(".out", "ret"))
        data.append(Line(var, "dw", [0]))
    elif kind == 4:  # wait, count and test
        L(Line(name, "mov", [Reg("cx"), Mem(True, None, Ref(var))]))
        if rng.random() < 0.3:
            L(Line(None, "in", [Reg("al"), Imm(0x60, False, "hex")], "read the port"))
            L(Line(None, "out", [Imm(0x20, False, "hex"), Reg("al")]))
        L(Line(None, "jcxz", [Ref(".even")]))
        L(Line(".spin", "dec", [Reg("cx")]))
        L(Line(None, "jnz", [Ref(".spin")]))
        body.extend(_arith_lines(rng, rng.randrange(1, 3), var))
        L(Line(None, "test", [Reg("al"), Imm(1, False, "hex")]))
        L(Line(None, "jz", [Ref(".even")], "even"))
        L(Line(None, "neg", [Reg("ax")]))
        L(Line(None, "cbw"))
        L(Line(".even", "mov", [Mem(True, None, Ref(var)), Reg("ax")]))
        if rng.random() < 0.5:
            L(Line(None, "jmp", [routine_ref(n - rng.choice((1, 3, 6)))], "once more"))
        else:
            L(Line(None, "ret"))
        data.append(Line(var, "dw", [(0x8000 + n % 0x7FFF, "hex")]))
    else:  # copy a block, print a message
        L(Line(name, "push", [Reg("es")]))
        L(Line(None, "push", [Reg("ds")]))
        L(Line(None, "pop", [Reg("es")]))
        L(Line(None, "mov", [Reg("si"), Ref(var)]))
        L(Line(None, "mov", [Reg("di"), Mem(True, "bp", -2)]))
        L(Line(None, "mov", [Reg("cx"), Imm(4, True)]))
        L(Line(None, "rep", [rng.choice(("movsb", "movsw", "stosw"))]))
        if rng.random() < 0.3:
            L(Line(None, "pusha"))
            L(Line(None, "mov", [Reg("al"), Imm(ord("$"), False, "char")]))
            L(Line(None, "repne", ["scasb"], "find the end"))
            L(Line(None, "popa"))
        L(Line(None, "pop", [Reg("es")]))
        L(Line(None, "mov", [Reg("dx"), Ref(var)]))
        L(Line(None, "mov", [Reg("ah"), Imm(9, False)]))
        L(Line(None, "int", [Imm(0x21, False, "hex")]))
        body.extend(_arith_lines(rng, rng.randrange(1, 3), var))
        L(Line(None, rng.choice(_CONDITIONS), [Ref("e%d" % section)]))
        L(Line(None, "ret"))
        data.append(Line(var, "db", ["ok", 13, 10, "$"]))
    # Sprinkle comments and blank lines through the code, as people write it.
    for line in body:
        lines.append(line)
        if line.mnemonic in ("ret", "jmp", "loop") or (line.mnemonic is None and not line.label):
            continue
        r = rng.random()
        if r < 0.15:
            lines.append(Line())
        elif r < 0.3:
            lines.append(Line(comment=rng.choice(_NOTES), indent=True))
    lines.append(Line())
    lines.extend(data)
    if rng.random() < 0.2:
        lines.append(Line("t%d" % n, "rb", [rng.choice((2, 4))], "scratch"))
    lines.append(Line())
    lines.append(Line())
    return lines


def _section(s):
    return [
        Line(comment="=" * 60),
        Line(comment=" section %d" % s),
        Line(comment="=" * 60),
        Line(),
        Line("e%d" % s, "stc", [], "the common failure exit of the section"),
        Line(None, "mov", [Reg("ax"), Imm(0xFFFF, True, "hex")]),
        Line(None, "ret"),
        Line(),
    ]


ROUTINES_PER_SECTION = 8


def _pieces():
    """The sections and routines, as an endless sequence of (routine number or None, lines)."""
    n = 0
    while True:
        s = n // ROUTINES_PER_SECTION
        if n % ROUTINES_PER_SECTION == 0:
            yield None, _section(s)
        yield n, None
        n += 1


def mixed_program(lines, insert=None):
    """A program of exactly `lines` lines (plus the lines of `insert`, a list of Lines that goes
    between two routines half-way through)."""
    head = [
        Line(None, "org", [0x100]),
        Line(comment=" generated for the comparison benchmark: %d lines" % lines),
        Line(),
        Line("start", "mov", [Reg("ax"), Reg("cs")]),
        Line(None, "mov", [Reg("ds"), Reg("ax")]),
        Line(None, "call", [Ref("p0")]),
        Line(None, "jmp", [Ref("finish")]),
        Line(),
    ]
    tail = [
        Line(),
        Line("finish", "mov", [Reg("ax"), Imm(0x4C00, True, "hex")], "back to DOS"),
        Line(None, "int", [Imm(0x21, False, "hex")]),
    ]
    budget = lines - len(head) - len(tail)

    def build(total):
        body, count = [], 0
        for n, section in _pieces():
            piece = section if n is None else _routine(n, n // ROUTINES_PER_SECTION, total,
                                                       random.Random(n * 7919 + 17))
            if len(body) + len(piece) > budget:
                return body, count
            if n is not None and total is not None and n >= total:
                return body, count
            body.extend(piece)
            if n is not None:
                count += 1

    _, total = build(None)  # how many routines fit; their line counts do not depend on it
    body, count = build(total)
    assert count == total
    while len(body) < budget:
        body.append(Line(comment=" reserved for later routines") if len(body) % 2 else Line())
    if insert:
        at = next(i for i, line in enumerate(body) if line.label == "p%d" % (total // 2))
        while body[at - 1].comment is not None:  # keep a routine's comment block with it
            at -= 1
        body[at:at] = insert
    program = head + body + tail
    assert len(program) == lines + len(insert or ())
    return program


def cascade(jumps=225, gap=124):
    """Conditional jumps, each over the next one and `rb gap`: once the last one is long, each
    jump before it must grow as well."""
    out = [
        Line(comment="-" * 60),
        Line(comment=" cascade: each jump's span holds the next jump, so they grow together"),
        Line(comment="-" * 60),
        Line("cascade", "cmp", [Reg("ax"), Reg("bx")]),
        Line(None, "jne", [Ref(".c1")]),
        Line(None, "rb", [gap]),
    ]
    for i in range(1, jumps):
        out.append(Line(None, "jne", [Ref(".c%d" % (i + 1))]))
        out.append(Line(".c%d" % i, "rb", [gap]))
    # The last jump reaches past gap + 6 bytes, so it starts the cascade.
    out.append(Line(None, "mov", [Reg("ax"), Imm(0x1234, True, "hex")]))
    out.append(Line(None, "mov", [Reg("bx"), Imm(0x5678, True, "hex")]))
    out.append(Line(".c%d" % jumps, "ret"))
    out.append(Line())
    return out
