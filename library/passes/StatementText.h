#pragma once
// What passes 2 to 4 share: the kinds of statement and the statement text.
#include <string>

#include "library/driver/CompileState.h"
#include "library/encoder/Encoder.h"
#include "library/encoder/HexConvert.h"

namespace brisel {

enum class StatementKind { Org, Rb, Empty, Code };

// org, rb, include and the empty mnemonic are directives; everything else is code.
inline StatementKind KindOf(const Statement& st) {
  if (st.Mnemonic == u"org") return StatementKind::Org;
  if (st.Mnemonic == u"rb") return StatementKind::Rb;
  if (st.Mnemonic.empty() || st.Mnemonic == u"include") return StatementKind::Empty;
  return StatementKind::Code;
}

// The mnemonic, one blank before the first operand, commas between the others; `render` appends
// each operand to the text.
template <typename Render>
std::u16string StatementText(const Statement& st, Render&& render) {
  std::u16string text;
  std::size_t length = st.Mnemonic.size() + st.Operands.size();
  for (const std::u16string& op : st.Operands) length += op.size() + 4;
  text.reserve(length);
  text = st.Mnemonic;
  for (std::size_t k = 0; k < st.Operands.size(); ++k) {
    text.push_back(k == 0 ? u' ' : u',');
    render(st.Operands[k], text);
  }
  return text;
}

// The text that sizes a statement: every symbol reference becomes a placeholder, two digits when
// `shortForm` is set (four directly after "["), else four.
inline std::u16string SizingText(const Statement& st, bool shortForm) {
  return StatementText(st, [shortForm](const std::u16string& op, std::u16string& out) {
    if (op.find(u'@') == std::u16string::npos)
      out += op;
    else
      out += RenderOperand(op, 0, shortForm);
  });
}

// The encoding of a statement text, made once per compile.
inline const Encoding& EncodeOnce(std::u16string text) {
  auto& known = State().Encodings;
  const auto found = known.find(text);
  if (found != known.end()) return found->second;
  const Encoding e = Encode(text);
  return known.emplace(std::move(text), e).first->second;
}

inline std::u16string StatementText(const Statement& st) {
  return StatementText(st, [](const std::u16string& op, std::u16string& out) { out += op; });
}

}  // namespace brisel
