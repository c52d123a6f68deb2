#include "library/passes/TokenisedLines.h"

#include <algorithm>

#include "platform/threads/Parallel.h"

namespace brisel {
namespace {

// Below this many characters a part is not worth a thread of its own.
constexpr std::size_t kCharactersPerThread = 64 * 1024;

// Where the line that contains position `at` ends: just behind its CR LF, or the end of the text.
std::size_t EndOfLine(std::u16string_view text, std::size_t at) {
  const std::size_t pair = text.find(u"\r\n", at);
  return pair == std::u16string_view::npos ? text.size() : pair + 2;
}

}  // namespace

TokenisedLines::TokenisedLines(std::u16string_view text, unsigned threads) {
  if (text.empty()) return;  // a text without characters has no lines
  if (threads == 0) threads = platform::ThreadsFor(text.size(), kCharactersPerThread);
  // Parts of about the same length, each ending just behind a CR LF; the last takes the rest,
  // the final line (perhaps empty) included.
  std::size_t start = 0;
  for (unsigned k = 1; k < threads && start < text.size(); ++k) {
    const std::size_t end = EndOfLine(text, std::max(start, text.size() / threads * k));
    if (end >= text.size()) break;
    parts_.emplace_back().text = text.substr(start, end - 2 - start);
    start = end;
  }
  parts_.emplace_back().text = text.substr(start);

  platform::ForEachPart(parts_.size(), [&](std::size_t k) { Cut(parts_[k]); });
}

void TokenisedLines::Cut(Part& part) {
  LineTokens tokens;
  const auto cut = [&](std::u16string_view line) {
    TokeniseLine(line, tokens);
    Part::Line& out = part.lines.emplace_back();
    out.label = part.texts.Keep(tokens.Label);
    out.mnemonic = part.texts.Keep(tokens.Mnemonic);
    out.firstOperand = static_cast<std::uint32_t>(part.operands.size());
    out.operandCount = static_cast<std::uint32_t>(tokens.Operands.size());
    out.unencodable = tokens.UnencodableCharacter;
    for (const std::u16string& op : tokens.Operands) part.operands.push_back(part.texts.Keep(op));
  };
  // Only a part between two others can be empty: it is one empty line.
  if (part.text.empty()) cut(part.text);
  SourceLineReader reader(part.text);
  for (std::u16string_view line; reader.Next(line);) cut(line);
}

}  // namespace brisel
