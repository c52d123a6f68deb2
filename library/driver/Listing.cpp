#include "library/driver/Listing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "library/common/SourceHelpers.h"
#include "library/common/TextMap.h"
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

class ListingWriter {
 public:
  ListingWriter(const brisel::StatementList& list, std::span<const std::uint8_t> program,
                unsigned endOffset)
      : statements_(list),
        program_(program),
        list_(list.Items()),
        blanksLeft_(list.BlankCount()),
        endOffset_(endOffset) {}

  // Makes room for the rows of `lines` lines of `bytes` bytes in all, most of them with their
  // numbers, offsets and bytes before the text.
  void Reserve(std::size_t lines, std::size_t bytes) { out_.reserve(bytes + 40 * lines); }

  // Lists one source line with the statements that came from it.
  // `file` is the statements' name of the file, "" for the main text. Returns the line's tokens
  // where it had to cut it (a line without statements that is not plainly blank), else null.
  const LineTokens* Line(int number, std::string_view text, std::string_view file, bool included,
                         bool escaped) {
    bytes_.clear();
    reserved_.clear();
    std::optional<unsigned> offset;
    while (next_ < list_.size() && statements_.FileOf(list_[next_]) == file &&
           list_[next_].Line == number) {
      const Statement& st = list_[next_];
      if (!offset) offset = static_cast<std::uint16_t>(st.Offset);
      const auto size = static_cast<std::uint16_t>(st.Size);
      if (st.Kind == StatementKind::Rb) {
        reserved_.assign("<res ");
        AppendHex(reserved_, size, 4);
        reserved_ += '>';
        (void)TakeProgram(size);
      } else if (st.Kind == StatementKind::Code) {
        for (std::uint8_t b : TakeProgram(size)) AppendHex(bytes_, b, 2);
      }
      ++next_;
    }
    // A blank statement stands where the statement stored after it begins. Pass 1 counted the
    // blank lines in this order, up to where it stopped. Blanks alone, or blanks and a comment,
    // are blank without cutting the line, as pass 1 passed over them.
    const LineTokens* cut = nullptr;
    if (!offset) {
      const std::size_t first = text.find_first_not_of(' ');
      bool blank = first == std::string_view::npos || text[first] == ';';
      if (!blank) {
        TokeniseLine(text, tokens_, escaped);
        cut = &tokens_;
        blank = IsBlankStatement(tokens_.Label, tokens_.Mnemonic, tokens_.Operands);
      }
      if (blank && blanksLeft_ > 0) {
        --blanksLeft_;
        offset =
            next_ < list_.size() ? static_cast<std::uint16_t>(list_[next_].Offset) : endOffset_;
      }
    }
    const std::string_view bytes = bytes_;
    const std::string_view column =
        reserved_.empty() ? bytes.substr(0, 2 * kBytesPerRow) : std::string_view(reserved_);
    Row(number, offset, column, bytes.size() > 2 * kBytesPerRow, included ? "<1> "sv : ""sv,
        Utf8(text, escaped));
    // The rest of long data on rows of its own, each with its own offset.
    unsigned at = offset.value_or(0);
    for (std::size_t i = 2 * kBytesPerRow; i < bytes.size(); i += 2 * kBytesPerRow) {
      at += kBytesPerRow;
      Row(number, at & 0xFFFF, bytes.substr(i, 2 * kBytesPerRow),
          i + 2 * kBytesPerRow < bytes.size(), {}, {});
    }
    return cut;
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

  // The source bytes as UTF-8: a line of ASCII, the usual kind, as it is (tested eight bytes at a
  // time).
  std::string_view Utf8(std::string_view text, bool escaped) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= text.size() && (Load64(text.data() + i) & kHighBits) == 0; i += 8) {
    }
    if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                    [](char c) { return (c & 0x80) == 0; }))
      return text;
    utf8_ = platform::ToUtf8(platform::DecodeSourceBytes(text, escaped));
    return utf8_;
  }

  // Written straight onto the text: a listing has a row for every line of the program. `more`
  // marks bytes that go on in the next row; the source text is `prefix` and `source`. A row is
  // put together first, and appended at once (a long source line is appended after the rest).
  void Row(int number, std::optional<unsigned> offset, std::string_view bytes, bool more,
           std::string_view prefix, std::string_view source) {
    static constexpr std::size_t kTextColumn = 32;
    std::array<char, 256> row;
    char* p = row.data();
    const auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
    char digits[16];
    const auto width = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    if (width < 6) p = std::fill_n(p, 6 - width, ' ');
    put({digits, width});
    *p++ = ' ';
    if (offset) {
      static constexpr std::string_view kDigits = "0123456789ABCDEF";
      for (int shift = 12; shift >= 0; shift -= 4) *p++ = kDigits[(*offset >> shift) & 0xF];
    } else {
      put("    "sv);
    }
    *p++ = ' ';
    put(bytes.substr(0, 2 * kBytesPerRow));
    if (more) *p++ = '-';
    if (!prefix.empty() || !source.empty()) {
      const auto used = static_cast<std::size_t>(p - row.data());
      p = std::fill_n(p, used < kTextColumn ? kTextColumn - used : 1, ' ');
    }
    const auto room = static_cast<std::size_t>(row.data() + row.size() - p);
    if (prefix.size() + source.size() < room) {
      put(prefix);
      put(source);
      while (p != row.data() && p[-1] == ' ') --p;
      *p++ = '\n';
      out_.append(row.data(), static_cast<std::size_t>(p - row.data()));
      return;
    }
    const std::size_t start = out_.size();
    out_.append(row.data(), static_cast<std::size_t>(p - row.data())).append(prefix).append(source);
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
  std::string bytes_, reserved_, utf8_;  // of the line being listed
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
  std::size_t bytes = s.Source.View().size();
  for (const std::string& text : s.IncludeTexts) bytes += text.size();
  listing.Reserve(lines.MainLines().size(), bytes);
  int number = 0;
  for (std::string_view line : lines.MainLines()) {
    // An include line makes no statement, and is not blank: the listing cuts it.
    const brisel::LineTokens* tokens = listing.Line(++number, line, "", false, s.SourceEscaped);
    if (tokens == nullptr || tokens->Mnemonic != "include"sv || tokens->Operands.size() != 1)
      continue;
    const auto path = s.IncludePaths.find(tokens->Operands[0]);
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
