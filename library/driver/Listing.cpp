#include "library/driver/Listing.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "library/common/SourceHelpers.h"
#include "library/driver/CompileState.h"
#include "library/driver/LineTable.h"
#include "library/passes/BuildStatements.h"
#include "platform/files/CodePage.h"
#include "platform/files/FileSystem.h"

namespace brisel {

using namespace std::string_view_literals;  // literals whose length is known when compiling
namespace {

constexpr std::size_t kBytesPerRow = 9;

// Appends the low `digits` hexadecimal digits of `value`, upper-case.
void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

std::string Hex(unsigned value, int digits) {
  std::string text;
  AppendHex(text, value, digits);
  return text;
}

// The source bytes as UTF-8; a line of ASCII, the usual kind, is copied as it is.
std::string Utf8(std::string_view text, bool escaped) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(text);
  return platform::ToUtf8(platform::DecodeSourceBytes(text, escaped));
}

class ListingWriter {
 public:
  ListingWriter(const brisel::StatementList& list, std::span<const std::uint8_t> program,
                unsigned endOffset)
      : statements_(list),
        program_(program),
        list_(list.Items()),
        blanksLeft_(list.BlankCount()),
        endOffset_(endOffset) {}

  // Lists one source line with the statements that came from it.
  // `file` is the statements' name of the file, "" for the main text.
  void Line(int number, std::string_view text, std::string_view file, bool included, bool escaped) {
    std::string bytes;
    std::string reserved;
    std::optional<unsigned> offset;
    while (next_ < list_.size() && statements_.FileOf(list_[next_]) == file &&
           list_[next_].Line == number) {
      const Statement& st = list_[next_];
      if (!offset) offset = static_cast<std::uint16_t>(st.Offset);
      const auto size = static_cast<std::uint16_t>(st.Size);
      if (st.Kind == StatementKind::Rb) {
        reserved = "<res " + Hex(size, 4) + ">";
        (void)TakeProgram(size);
      } else if (st.Kind == StatementKind::Code) {
        for (std::uint8_t b : TakeProgram(size)) AppendHex(bytes, b, 2);
      }
      ++next_;
    }
    // A blank statement stands where the statement stored after it begins. Pass 1 counted the
    // blank lines in this order, up to where it stopped.
    if (!offset && blanksLeft_ > 0) {
      TokeniseLine(text, tokens_, escaped);
      if (IsBlankStatement(tokens_.Label, tokens_.Mnemonic, tokens_.Operands)) {
        --blanksLeft_;
        offset =
            next_ < list_.size() ? static_cast<std::uint16_t>(list_[next_].Offset) : endOffset_;
      }
    }
    const std::string source = (included ? "<1> " : "") + Utf8(text, escaped);
    std::string column = reserved.empty() ? bytes.substr(0, 2 * kBytesPerRow) : reserved;
    const bool wraps = bytes.size() > 2 * kBytesPerRow;
    Row(number, offset ? Hex(*offset, 4) : "", column + (wraps ? "-" : ""), source);
    // The rest of long data on rows of its own, each with its own offset.
    unsigned at = offset.value_or(0);
    for (std::size_t i = 2 * kBytesPerRow; i < bytes.size(); i += 2 * kBytesPerRow) {
      at += kBytesPerRow;
      const bool more = i + 2 * kBytesPerRow < bytes.size();
      Row(number, Hex(at & 0xFFFF, 4), bytes.substr(i, 2 * kBytesPerRow) + (more ? "-" : ""), "");
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  // The bytes that the next code statement or rb wrote: the program holds them in the order of
  // the statements (an rb after the last code writes no zeros, but no code is listed after it).
  std::span<const std::uint8_t> TakeProgram(std::size_t size) {
    const std::size_t at = std::min(written_, program_.size());
    written_ += size;
    return program_.subspan(at, std::min(size, program_.size() - at));
  }

  // Written straight onto the text: a listing has a row for every line of the program.
  void Row(int number, std::string_view offset, std::string_view bytes, std::string_view source) {
    const std::size_t start = out_.size();
    char digits[16];
    const auto width = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    out_.append(width < 6 ? 6 - width : 0, ' ').append(digits, width).append(1, ' ');
    out_.append(offset.empty() ? "    "sv : offset).append(1, ' ').append(bytes);
    if (!source.empty()) {
      const std::size_t used = out_.size() - start;
      out_.append(used < 32 ? 32 - used : 1, ' ').append(source);
    }
    while (out_.size() > start && out_.back() == ' ') out_.pop_back();
    out_ += '\n';
  }

  const StatementList& statements_;
  std::span<const std::uint8_t> program_;  // as pass 4 wrote it
  std::size_t written_ = 0;                // of the program, by the statements listed
  const std::vector<Statement>& list_;
  int blanksLeft_;      // of the blank statements counted, those not yet listed
  unsigned endOffset_;  // where the last statement ends
  std::size_t next_ = 0;
  LineTokens tokens_;
  std::string out_;
};

std::string MakeEscaped(const std::string& path) {
  // Make has no way to write a line break inside a name.
  if (path.find_first_of("\r\n") != std::string::npos) {
    throw std::invalid_argument("the make rule cannot name the file \"" + path +
                                "\": make cannot spell a line break in a file name");
  }
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

std::string BuildListing() {
  const brisel::CompileState& s = brisel::State();
  ListingWriter listing(s.Statements, s.Program.View(),
                        static_cast<std::uint16_t>(s.LocationCounter));
  LineTable lines(s);
  int number = 0;
  for (std::string_view line : lines.MainLines()) {
    listing.Line(++number, line, "", false, s.SourceEscaped);
    const brisel::LineTokens tokens = brisel::TokeniseLine(line, s.SourceEscaped);
    if (tokens.Mnemonic != "include"sv || tokens.Operands.size() != 1) continue;
    const auto path = s.IncludePaths.find(tokens.Operands[0]);
    if (path == s.IncludePaths.end()) continue;
    const std::u16string& resolved = path->second;
    const std::string name = MainTextBytes(s, resolved.substr(resolved.rfind(u'/') + 1));
    int j = 0;
    for (std::string_view included : lines.IncludeLines(resolved))
      listing.Line(++j, included, name, true, false);
  }
  return listing.Take();
}

std::string BuildMakeRule(const std::string& output, const std::string& source) {
  const brisel::CompileState& s = brisel::State();
  std::string rule = MakeEscaped(output) + ":";
  std::vector<std::string> prerequisites;
  if (source != "-") prerequisites.push_back(source);
  std::set<std::u16string> seen;
  for (const std::u16string& path : s.IncludesRead) {
    if (seen.insert(path).second) prerequisites.push_back(platform::ToUtf8(path));
  }
  for (const std::string& p : prerequisites) rule.append(" ").append(MakeEscaped(p));
  rule += '\n';
  // An include file that goes away should not stop make: each gets an empty rule of its own.
  for (std::size_t i = source != "-" ? 1 : 0; i < prerequisites.size(); ++i)
    rule.append("\n").append(MakeEscaped(prerequisites[i])).append(":\n");
  return rule;
}

}  // namespace brisel
