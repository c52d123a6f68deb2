/*
 * Supplies the editor's first text with LF line ends, and rewrites whatever the editor holds later
 * with CR LF line ends in a single pass over its characters.
 */
#include "host/SampleProgram.h"

#include <array>

namespace sample {

QString SampleProgram() {
  // Mnemonics padded to eight characters, operands without blanks.
  static constexpr std::array<const char*, 17> kLines = {
      "org     $0100",     "mov     ah,$13",   "mov     al,$01",   "mov     bh,$00",
      "mov     bl,$E9",    "mov     cx,$0005", "mov     dh,$0C",   "mov     dl,$23",
      "push    cs",        "pop     es",       "mov     bp,@word", "int     $10",
      "xor     ah,ah",     "int     $16",      "int     $20",      "word:",
      "db      \"Hello\"",
  };
  QString text;
  for (const char* line : kLines) text += QLatin1String(line) + QLatin1Char('\n');
  return text;
}

QString LibraryText(const QString& editorText) {
  QString text;
  // Leaves room for one added character in every eight; a text with shorter lines still comes out
  // right, at the cost of a reallocation.
  text.reserve(editorText.size() + editorText.size() / 8);
  for (qsizetype i = 0; i < editorText.size(); ++i) {
    const QChar c = editorText[i];
    if (c == QLatin1Char('\r')) {
      // Skips the LF of a pair, so that "a\r\nb" gives one break, not two; the bound check covers
      // a CR that ends the text.
      if (i + 1 < editorText.size() && editorText[i + 1] == QLatin1Char('\n')) ++i;
      text += QLatin1String("\r\n");
    } else if (c == QLatin1Char('\n') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator) {
      text += QLatin1String("\r\n");
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace sample
