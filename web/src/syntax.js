// Highlighting for Brisel sources: a line is [label:] [mnemonic [operand,...]] [; comment].
// The mnemonic is the first word of a statement, so every mnemonic the core knows is one here
// without a second copy of the instruction set.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { tags } from "@lezer/highlight";

const REGISTERS = new Set(
  "al cl dl bl ah ch dh bh ax cx dx bx sp bp si di es cs ss ds".split(" "),
);

const brisel = StreamLanguage.define({
  name: "brisel",
  startState: () => ({ mnemonic: false }),
  token(stream, state) {
    if (stream.sol()) state.mnemonic = false;
    if (stream.eatSpace()) return null;
    if (stream.eat(";")) {
      stream.skipToEnd();
      return "comment";
    }
    const quote = stream.eat(/["']/);
    if (quote) {
      while (!stream.eol() && stream.next() !== quote);
      return "string";
    }
    if (stream.match(/^\$[0-9a-fA-F]*/) || stream.match(/^[0-9]+/)) return "number";
    if (stream.match(/^@\.?[\w.]*/)) return "link";
    const word = stream.match(/^\.?[\w.]+/);
    if (word) {
      if (!state.mnemonic && stream.peek() === ":") {
        stream.next();
        return "labelName";
      }
      if (!state.mnemonic) {
        state.mnemonic = true;
        return "keyword";
      }
      return REGISTERS.has(word[0].toLowerCase()) ? "atom" : "variableName";
    }
    if (stream.eat(/[[\]]/)) return "squareBracket";
    stream.next();
    return "punctuation";
  },
  languageData: { commentTokens: { line: ";" } },
});

const style = HighlightStyle.define([
  { tag: tags.keyword, color: "#0b5cad", fontWeight: "600" },
  { tag: tags.atom, color: "#8a2be2" },
  { tag: tags.number, color: "#b35900" },
  { tag: tags.string, color: "#17803d" },
  { tag: tags.comment, color: "#7c8490", fontStyle: "italic" },
  { tag: tags.labelName, color: "#b0185a", fontWeight: "600" },
  { tag: tags.link, color: "#b0185a" },
  { tag: tags.squareBracket, color: "#555" },
]);

export function briselSyntax() {
  return [brisel, syntaxHighlighting(style)];
}
