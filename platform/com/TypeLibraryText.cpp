// Reads the text form of a type library.
#include <algorithm>
#include <charconv>

#include "platform/com/Guarded.h"
#include "platform/com/Text.h"
#include "platform/com/TypeLibrary.h"

namespace com {
namespace {

using Words = std::vector<std::string>;

// Turns the line-based text into a LibraryDescription or a message with the line number. Run cuts
// the text into lines and words, and Declaration hands a line to the handler for its first word.
// Handlers build on library_: Interface and Class append a type, while Member and Implements
// extend the type appended last, so the order of lines matters. A handler that fails leaves its
// message in problem_ and returns false, which ends the run at that line. The NamedBits tables
// turn words into flags, type codes and slot counts.
struct NamedBits {
  std::string_view name;
  unsigned bits;
};

// Here bits is a count of vtable slots: three for IUnknown, and four more for IDispatch. It
// becomes BaseSlots, from which GetFuncDesc computes offsets.
constexpr NamedBits kBases[] = {{"IUnknown", 3}, {"IDispatch", 7}};
constexpr NamedBits kInterfaceFlags[] = {
    {"dual", TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
    {"hidden", TYPEFLAG_FHIDDEN},
    {"oleautomation", TYPEFLAG_FOLEAUTOMATION},
    {"nonextensible", TYPEFLAG_FNONEXTENSIBLE},
};
constexpr NamedBits kClassFlags[] = {{"creatable", TYPEFLAG_FCANCREATE},
                                     {"hidden", TYPEFLAG_FHIDDEN}};
constexpr NamedBits kDirections[] = {{"in", PARAMFLAG_FIN},
                                     {"out", PARAMFLAG_FOUT},
                                     {"retval", PARAMFLAG_FRETVAL},
                                     {"optional", PARAMFLAG_FOPT},
                                     {"lcid", PARAMFLAG_FLCID}};
constexpr NamedBits kTypes[] = {{"BSTR", VT_BSTR},         {"long", VT_I4},
                                {"short", VT_I2},          {"double", VT_R8},
                                {"VARIANT_BOOL", VT_BOOL}, {"VARIANT", VT_VARIANT}};

template <std::size_t N>
std::optional<unsigned> Lookup(const NamedBits (&table)[N], std::string_view name) {
  for (const NamedBits& row : table) {
    // The comparison is exact, so Dual or bstr isn't found.
    if (row.name == name) return row.bits;
  }
  return std::nullopt;
}

Words SplitWords(std::string_view line) {
  Words words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return words;
    // Without a further blank find_first_of gives npos, which min turns into the end of the line.
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole word has to be used up and fit the type: for a WORD, 12x, -1 and 65536 are refused,
  // and so is an empty word.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

class Parser {
 public:
  ParsedLibrary Run(std::string_view text) {
    // A constant placed in a section ends with its NUL.
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      // Blank and comment lines count too, so the number in a message matches the one an editor
      // shows.
      ++line_;
      std::string_view line = text.substr(start, end - start);
      line = line.substr(0, line.find('#'));
      if (const Words words = SplitWords(line); !words.empty() && !Declaration(words)) {
        return {std::nullopt, "line " + std::to_string(line_) + ": " + problem_};
      }
      // Stepping past the newline ends the loop after the last line, whether or not a newline
      // closes it: for size 3 with a newline at 1, start goes 0, 2, 4.
      start = end + 1;
    }
    if (!library_) return {std::nullopt, "no library declaration"};
    return {std::move(library_), {}};
  }

 private:
  using Handler = bool (Parser::*)(const Words&);

  bool Declaration(const Words& words) {
    static constexpr struct {
      std::string_view word;
      Handler handler;
    } kDeclarations[] = {
        {"library", &Parser::Library},       {"interface", &Parser::Interface},
        {"method", &Parser::Method},         {"propget", &Parser::PropertyGet},
        {"propput", &Parser::PropertyPut},   {"coclass", &Parser::Class},
        {"implements", &Parser::Implements},
    };
    for (const auto& row : kDeclarations) {
      if (row.word != words[0]) continue;
      // The handlers besides Library dereference library_ without a check, so this test has to
      // precede the call.
      if (!library_ && row.handler != &Parser::Library) return Fail("library must come first");
      return (this->*row.handler)(words);
    }
    return Fail("unknown declaration '" + words[0] + "'");
  }

  // Returns false so that a handler can store its message and leave in one statement; Missing does
  // the same for a function that returns an optional.
  bool Fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }
  std::nullopt_t Missing(std::string problem) {
    Fail(std::move(problem));
    return std::nullopt;
  }

  std::optional<GUID> Guid(const std::string& word) {
    const auto guid = ParseGuid(FromUtf8(word));
    if (!guid) Fail("not a braced GUID: '" + word + "'");
    return guid;
  }

  bool Library(const Words& words) {
    if (library_) return Fail("a second library declaration");
    if (words.size() != 4) return Fail("library NAME MAJOR.MINOR {GUID}");
    const std::size_t dot = words[2].find('.');
    const auto major = ParseNumber<WORD>(std::string_view(words[2]).substr(0, dot));
    // Without a dot, the line above takes the whole word as the major number and the missing minor
    // refuses it. 1.2.3 fails as well, since 2.3 is no whole number.
    const auto minor = dot == std::string::npos
                           ? std::nullopt
                           : ParseNumber<WORD>(std::string_view(words[2]).substr(dot + 1));
    if (!major || !minor) return Fail("not a version: '" + words[2] + "'");
    const auto guid = Guid(words[3]);
    if (!guid) return false;
    library_ = LibraryDescription{FromUtf8(words[1]), *guid, *major, *minor, {}};
    return true;
  }

  bool AddType(TypeDescription type) {
    // Names are compared without regard to case and across interfaces and classes, so Widget and
    // WIDGET can't both be declared.
    for (const TypeDescription& other : library_->Types) {
      if (other.Guid == type.Guid) return Fail("GUID used twice");
      if (SameName(other.Name, type.Name)) return Fail("type name used twice");
    }
    library_->Types.push_back(std::move(type));
    return true;
  }

  template <std::size_t N>
  bool Flags(const NamedBits (&table)[N], const Words& words, std::size_t from, WORD& flags) {
    for (std::size_t i = from; i < words.size(); ++i) {
      const auto bits = Lookup(table, words[i]);
      if (!bits) return Fail("unknown flag '" + words[i] + "'");
      // Bits are added to what flags already holds, which keeps the TYPEFLAG_FDISPATCHABLE that
      // Interface sets beforehand.
      flags |= static_cast<WORD>(*bits);
    }
    return true;
  }

  bool Interface(const Words& words) {
    if (words.size() < 4) return Fail("interface NAME {GUID} BASE FLAG...");
    TypeDescription type;
    type.Kind = TKIND_INTERFACE;
    type.Name = FromUtf8(words[1]);
    const auto guid = Guid(words[2]);
    if (!guid) return false;
    type.Guid = *guid;
    const auto base = Lookup(kBases, words[3]);
    if (!base) return Fail("unknown base interface '" + words[3] + "'");
    type.BaseSlots = static_cast<WORD>(*base);
    if (words[3] == "IDispatch") type.Flags |= TYPEFLAG_FDISPATCHABLE;
    if (!Flags(kInterfaceFlags, words, 4, type.Flags)) return false;
    if ((type.Flags & TYPEFLAG_FDUAL) && words[3] != "IDispatch") {
      return Fail("a dual interface derives from IDispatch");
    }
    return AddType(std::move(type));
  }

  bool Method(const Words& words) { return Member(words, INVOKE_FUNC); }
  bool PropertyGet(const Words& words) { return Member(words, INVOKE_PROPERTYGET); }
  bool PropertyPut(const Words& words) { return Member(words, INVOKE_PROPERTYPUT); }

  std::optional<ParameterDescription> Parameter(const std::string& directions,
                                                const std::string& type, const std::string& name) {
    ParameterDescription parameter;
    parameter.Name = FromUtf8(name);
    // The text "in,out" gives "in" from 0 to 2 and "out" from 3 to 6. A trailing comma leaves an
    // empty last word, which no row matches, so the parameter is refused.
    for (std::size_t start = 0; start <= directions.size();) {
      const std::size_t end = std::min(directions.find(',', start), directions.size());
      const std::string word = directions.substr(start, end - start);
      const auto bits = Lookup(kDirections, word);
      if (!bits) return Missing("unknown direction '" + word + "'");
      parameter.Flags |= static_cast<USHORT>(*bits);
      start = end + 1;
    }
    std::string_view base = type;
    parameter.Pointer = base.ends_with('*');
    // One star is removed, so BSTR** leaves BSTR* and isn't found in the table.
    if (parameter.Pointer) base.remove_suffix(1);
    const auto vt = Lookup(kTypes, base);
    if (!vt) return Missing("unknown type '" + type + "'");
    parameter.Type = static_cast<VARTYPE>(*vt);
    if ((parameter.Flags & PARAMFLAG_FRETVAL) &&
        (!(parameter.Flags & PARAMFLAG_FOUT) || !parameter.Pointer)) {
      return Missing("a retval parameter is an out pointer");
    }
    return parameter;
  }

  bool Member(const Words& words, INVOKEKIND kind) {
    if (library_->Types.empty() || library_->Types.back().Kind != TKIND_INTERFACE) {
      return Fail("a member outside an interface");
    }
    // The size is tested first because size() - 3 would wrap for a shorter line. A method with two
    // parameters has 3 + 2 * 3 = 9 words.
    if (words.size() < 3 || (words.size() - 3) % 3 != 0) {
      return Fail(words[0] + " NAME DISPID (DIRECTIONS TYPE NAME)...");
    }
    FunctionDescription function;
    function.Name = FromUtf8(words[1]);
    function.Kind = kind;
    const auto id = ParseNumber<MEMBERID>(words[2]);
    if (!id) return Fail("not a dispatch id: '" + words[2] + "'");
    function.Id = *id;
    for (std::size_t i = 3; i < words.size(); i += 3) {
      auto parameter = Parameter(words[i], words[i + 1], words[i + 2]);
      if (!parameter) return false;
      function.Parameters.push_back(std::move(*parameter));
    }
    const bool last_is_retval =
        !function.Parameters.empty() && (function.Parameters.back().Flags & PARAMFLAG_FRETVAL);
    if (kind == INVOKE_PROPERTYGET && !last_is_retval) {
      return Fail("a property get ends with its retval parameter");
    }
    if (kind == INVOKE_PROPERTYPUT &&
        (function.Parameters.empty() || !(function.Parameters.back().Flags & PARAMFLAG_FIN))) {
      return Fail("a property put ends with its in parameter");
    }
    for (const FunctionDescription& other : library_->Types.back().Functions) {
      // Id and name must both agree or both differ. A get and a put of Value with id 1 pass; after
      // them, Value with id 2 or Count with id 1 fails.
      if ((other.Id == function.Id) != SameName(other.Name, function.Name)) {
        return Fail("a dispatch id names one member");
      }
      if (other.Id == function.Id && other.Kind == function.Kind) {
        return Fail("member declared twice");
      }
    }
    // Appending fixes the member's slot: its position here is the index from which GetFuncDesc
    // derives oVft.
    library_->Types.back().Functions.push_back(std::move(function));
    return true;
  }

  bool Class(const Words& words) {
    if (words.size() < 3) return Fail("coclass NAME {GUID} FLAG...");
    TypeDescription type;
    type.Kind = TKIND_COCLASS;
    type.Name = FromUtf8(words[1]);
    const auto guid = Guid(words[2]);
    if (!guid) return false;
    type.Guid = *guid;
    if (!Flags(kClassFlags, words, 3, type.Flags)) return false;
    return AddType(std::move(type));
  }

  bool Implements(const Words& words) {
    if (library_->Types.empty() || library_->Types.back().Kind != TKIND_COCLASS) {
      return Fail("implements outside a coclass");
    }
    if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "default")) {
      return Fail("implements INTERFACE [default]");
    }
    const std::u16string name = FromUtf8(words[1]);
    const auto& types = library_->Types;
    // Classes are skipped, and since types are appended in the order of the text, the interface
    // must be declared before the class.
    const auto found = std::find_if(types.begin(), types.end(), [&](const TypeDescription& t) {
      return t.Kind == TKIND_INTERFACE && SameName(t.Name, name);
    });
    if (found == types.end()) return Fail("no interface '" + words[1] + "' declared before");
    TypeDescription& owner = library_->Types.back();
    // The index stays valid because types are appended and not removed or reordered while parsing.
    owner.Implemented.push_back(
        {static_cast<std::size_t>(found - types.begin()), words.size() == 3});
    return true;
  }

  std::optional<LibraryDescription> library_;
  std::string problem_;
  int line_ = 0;
};

}  // namespace

ParsedLibrary ParseTypeLibrary(std::string_view text) {
  // A fresh Parser serves each text, since Run keeps its line count and library in members and
  // moves the library out at the end.
  return Parser().Run(text);
}

HRESULT CreateTypeLibFromText(std::string_view text, ITypeLib** library) {
  if (!library) return E_POINTER;
  *library = nullptr;
  return Guarded([&] {
    ParsedLibrary parsed = ParseTypeLibrary(text);
    // The message in Problem is dropped here; code that needs it calls ParseTypeLibrary itself.
    if (!parsed.Library) return TYPE_E_UNSUPFORMAT;
    return CreateTypeLib(std::move(*parsed.Library), library);
  });
}

}  // namespace com
