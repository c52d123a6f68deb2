#pragma once
// The lines of a source text cut into tokens ahead of pass 1's statements. A long text is shared
// out among threads by ranges of whole lines; the tokens are handed out in line order, as if the
// lines had been cut one by one by TokeniseLine.
//
// Most lines are simple: an optional label and its colon, a mnemonic, operands between commas,
// blanks around them, a comment; no quote, no further colon, no blank inside an operand. Their
// tokens are pieces of the line (a "$" number without its "$") and view the text itself; only a
// decimal number, rewritten, is kept in the part's store. Every other line is cut by TokeniseLine
// and its tokens kept in the store.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "library/driver/TextStore.h"
#include "library/passes/Ps1.h"

namespace brisel {

// One line's tokens, as views. The operands are a list of views that the holder of the list may
// write over (a statement that takes them over, say).
struct LineView {
  std::u16string_view Label;
  std::u16string_view Mnemonic;
  std::span<std::u16string_view> Operands;
  bool UnencodableCharacter = false;
};

class TokenisedLines {
 public:
  // Cuts the lines of `text` (separated by CR LF) with up to `threads` threads; 0 lets the length
  // of the text and the machine decide. The tokens view `text`: they are valid while it lives
  // unchanged (and the stores, see ReleaseTexts, live).
  explicit TokenisedLines(std::u16string_view text, unsigned threads = 0);

  std::size_t LineCount() const {
    std::size_t count = 0;
    for (const Part& part : parts_) count += part.lines.size();
    return count;
  }

  // The stores that hold the tokens that are no pieces of the text, and the lists of operand
  // views, for the caller to keep as long as it uses them; both stay where they are.
  std::vector<TextStore> ReleaseTexts() {
    std::vector<TextStore> texts;
    for (Part& part : parts_) texts.push_back(std::move(part.texts));
    return texts;
  }
  std::vector<std::vector<std::u16string_view>> ReleaseOperands() {
    std::vector<std::vector<std::u16string_view>> operands;
    for (Part& part : parts_) operands.push_back(std::move(part.operands));
    return operands;
  }

  // Hands every line's tokens to `visit` in order, until it returns false; before or after the
  // release of the texts and operands.
  template <typename Visit>
  void ForEach(Visit&& visit) {
    for (const Part& part : parts_) {
      std::u16string_view* operands = part.firstOperand;
      for (const Part::Line& line : part.lines) {
        const LineView view{
            line.label, line.mnemonic, {operands, line.operandCount}, line.unencodable};
        operands += line.operandCount;
        if (!visit(view)) return;
      }
    }
  }

 private:
  // The lines that one thread cuts.
  struct Part {
    // Its operands follow those of the line before.
    struct Line {
      std::u16string_view label, mnemonic;
      std::uint32_t operandCount = 0;
      bool unencodable = false;
    };
    std::u16string_view text;  // whole lines, without the CR LF after the last
    TextStore texts;           // the tokens of lines cut by TokeniseLine, and rewritten decimals
    std::vector<std::u16string_view> operands;
    std::u16string_view* firstOperand = nullptr;  // where the operands are, released or not
    std::vector<Line> lines;
  };

  static void Cut(Part& part);

  std::vector<Part> parts_;
};

}  // namespace brisel
