/*
 * Cuts a line once, in the constructor, and later leads a piece of text that the compile held back
 * to its place there. One scan finds the comment and the first colon, and the pieces between are
 * trimmed and kept as views with their columns. The views point into the caller's characters,
 * which must outlive this object and the spots it returns.
 */
#include "library/driver/LineParts.h"

#include "library/passes/BuildStatements.h"
#include "platform/files/CodePage.h"

namespace brisel {

LineParts::LineParts(std::u16string_view line) : line_(line) {
  bool quoted = false;
  std::size_t end = line.size();
  std::size_t colon = std::u16string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'"') quoted = !quoted;
    // An unclosed quote hides the rest of the line, semicolons included.
    if (quoted) continue;
    if (line[i] == u';') {
      end = i;
      break;
    }
    if (line[i] == u':' && colon == std::u16string_view::npos) colon = i;
  }
  code_ = Trim(0, end);
  std::size_t at = 0;
  if (colon != std::u16string_view::npos) {
    label_ = Trim(0, colon);
    at = colon + 1;
  }
  while (at < end && line[at] == u' ') ++at;
  std::size_t wordEnd = at;
  while (wordEnd < end && line[wordEnd] != u' ') ++wordEnd;
  mnemonic_ = {line.substr(at, wordEnd - at), static_cast<int>(at) + 1};
  operandText_ = Trim(wordEnd, end);
  // Trimming nothing but blanks runs to the end of the code; the column goes back to just after
  // the mnemonic.
  if (operandText_.text.empty()) operandText_.column = static_cast<int>(wordEnd) + 1;
  const auto first = static_cast<std::size_t>(operandText_.column - 1);
  const std::size_t last = first + operandText_.text.size();
  std::size_t start = first;
  quoted = false;
  // The step at last closes the final operand as a comma would: "a: mov al, 5" gives "al" at
  // column 8 and "5" at 12.
  for (std::size_t i = first; i <= last && !operandText_.text.empty(); ++i) {
    if (i < last && line[i] == u'"') quoted = !quoted;
    if (i == last || (line[i] == u',' && !quoted)) {
      operands_.push_back(Trim(start, i));
      start = i + 1;
    }
  }
}

Spot LineParts::Operand(std::u16string_view held) const {
  for (const Spot& op : operands_) {
    std::u16string written;
    for (const char16_t c : op.text) {
      if (c != u' ') written.push_back(c);
    }
    bool unencodable = false;
    bool escaped = false;
    const std::string bytes = platform::EncodeSourceText(written, escaped);
    // The plain spelling is compared before the normalised one; of equal operands the first is
    // returned.
    if (written == held ||
        platform::DecodeSourceBytes(NormaliseOperand(bytes, unencodable, escaped), escaped) == held)
      return op;
  }
  return operandText_;
}

Spot LineParts::Find(std::u16string_view text) const {
  // Starting at the operands keeps an equal label or mnemonic from matching.
  const auto from = static_cast<std::size_t>(operandText_.column - 1);
  const std::size_t at = line_.find(text, from);
  if (text.empty() || at == std::u16string_view::npos) return operandText_;
  return {line_.substr(at, text.size()), static_cast<int>(at) + 1};
}

Spot LineParts::Trim(std::size_t begin, std::size_t end) const {
  while (begin < end && line_[begin] == u' ') ++begin;
  while (end > begin && line_[end - 1] == u' ') --end;
  return {line_.substr(begin, end - begin), static_cast<int>(begin) + 1};
}

}  // namespace brisel
