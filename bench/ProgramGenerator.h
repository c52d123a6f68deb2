#pragma once
// Generates a realistic program of a given number of lines: labels every few lines, local labels,
// short and near jumps both ways, loops, calls, moves and arithmetic on registers, immediates and
// memory, db strings, dw and rb, comments and blank lines. About one byte of output per line, so
// that 30,000 lines stay within 32767 bytes.
#include <initializer_list>
#include <string>
#include <string_view>

namespace bench {

inline std::string GenerateProgram(int lines) {
  std::string text = "org $0100\r\n";
  int line = 1;
  int block = 0;
  std::string blockText;
  int blockLines = 0;
  const auto add = [&](const std::string& s) {
    blockText += s;
    blockText += "\r\n";
    ++blockLines;
  };
  while (true) {
    blockText.clear();
    blockLines = 0;
    const std::string b = std::to_string(block);
    const std::string previous = std::to_string(block > 0 ? block - 1 : 0);
    add(";-------------------------------------------------------------");
    add("; routine " + b + ": copies a counted string, upper-casing it");
    add(";   in:  si = source, di = destination");
    add(";   out: ax = 0");
    add(";-------------------------------------------------------------");
    add("p" + b + ":");
    add("        push    ax              ; keep the caller's registers");
    add("        push    si");
    add("        cld");
    add("        mov     cx,$0010        ; sixteen characters at most");
    add("");
    add(".top:   lodsb");
    add("        add     al,5");
    add("        cmp     al,\"z\"          ; past the letters?");
    add("        jne     @.skip");
    add("        inc     w[@var" + b + "]       ; count it");
    add(".skip:  stosb");
    add("        loop    @.top");
    add("");
    add("        ; done with the string");
    add("        xor     ax,ax");
    add("        call    @p" + previous);
    add("        jmp     @.done");
    add("        rb      2");
    add(".done:  pop     si");
    add("        pop     ax");
    add("        ret");
    add("");
    add("; data of routine " + b);
    add("var" + b + ": dw 0");
    add("msg" + b + ": db \"ok\",13,10");
    add("");
    add("");
    add("");
    add("");
    add("");
    add("");
    add("");
    if (line + blockLines > lines) break;
    text += blockText;
    line += blockLines;
    ++block;
  }
  for (; line < lines; ++line) text += "; end\r\n";
  return text;
}

// A program of a given number of lines whose code comes first and reads its tables, placed after
// it: displacements into them and their addresses as immediates, each sized with two digits and
// then grown to four, as the tables lie beyond 7Fh. The relaxation meets one reference for each
// code line, and every one of them spans every statement before its table.
inline std::string GenerateTableProgram(int lines) {
  std::string text = "org $0100\r\n";
  // A line of pieces, appended one by one.
  const auto line = [&text](std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) text.append(piece);
    text.append("\r\n");
  };
  constexpr int kTables = 50;
  const int groups = (lines - 1 - 2 * kTables) / 5;
  for (int g = 0; g < groups; ++g) {
    const std::string n = std::to_string(g);
    const std::string t = std::to_string(g % kTables);
    line({"p", n, ":  mov al,b[bx+@t", t, "]"});
    line({"        cmp ax,@w", t});
    line({"        add w[di+@w", t, "],ax"});
    line({"        mov b[bp+si+@.x],5"});
    line({".x:     ret"});
  }
  for (int i = 0; i < kTables; ++i) {
    const std::string t = std::to_string(i);
    line({"t", t, ": db ", t});
    line({"w", t, ": dw ", t});
  }
  return text;
}

}  // namespace bench
