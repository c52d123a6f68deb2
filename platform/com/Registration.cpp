// What registration records in the registry, and its removal.
#include <filesystem>

#include "platform/com/Api.h"
#include "platform/com/Guarded.h"
#include "platform/com/Ptr.h"
#include "platform/com/Registry.h"
#include "platform/com/Server.h"
#include "platform/com/TypeLibrary.h"

namespace com {
namespace {

// Copies of what the registry keys need, so that no library-owned memory is held while keys are
// written.
struct LibraryIdentity {
  GUID guid{};
  WORD major = 0;
  WORD minor = 0;
  std::u16string name;
};

// Takes the version part from a real key, so the text always agrees with what TypeLibVersionKey
// writes. The null identifier is only a filler: everything up to the last backslash is cut off.
std::u16string VersionText(WORD major, WORD minor) {
  const std::u16string key = TypeLibVersionKey(GUID_NULL, major, minor);
  return key.substr(key.rfind(u'\\') + 1);
}

// The attributes are copied and given back before the name is requested, so a failure there leaves
// nothing to release.
HRESULT Identify(ITypeLib* library, LibraryIdentity& identity) {
  TLIBATTR* attr = nullptr;
  if (HRESULT hr = library->GetLibAttr(&attr); FAILED(hr)) return hr;
  identity.guid = attr->guid;
  identity.major = attr->wMajorVerNum;
  identity.minor = attr->wMinorVerNum;
  library->ReleaseTLibAttr(attr);
  Bstr name;
  // Index -1 means the library itself.
  if (HRESULT hr = library->GetDocumentation(-1, name.Put(), nullptr, nullptr, nullptr);
      FAILED(hr)) {
    return hr;
  }
  identity.name = name.Text();
  return S_OK;
}

struct TypeIdentity {
  TYPEKIND kind = TKIND_INTERFACE;
  WORD flags = 0;
  GUID guid{};
  std::u16string name;
};

// Visits each type of the library as `visit(TypeIdentity)`, which returns a status.
template <typename Visit>
HRESULT ForEachType(ITypeLib* library, Visit&& visit) {
  // The first failure, from the library or from visit, ends the walk and is returned. Types
  // visited earlier are not undone.
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    Ptr<ITypeInfo> info;
    if (HRESULT hr = library->GetTypeInfo(i, info.Put()); FAILED(hr)) return hr;
    TYPEATTR* attr = nullptr;
    if (HRESULT hr = info->GetTypeAttr(&attr); FAILED(hr)) return hr;
    // Copies the fields, because attr may not be used after ReleaseTypeAttr on the next line.
    TypeIdentity type{attr->typekind, attr->wTypeFlags, attr->guid, {}};
    info->ReleaseTypeAttr(attr);
    Bstr name;
    if (HRESULT hr = info->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
        FAILED(hr)) {
      return hr;
    }
    type.name = name.Text();
    if (HRESULT hr = visit(type); FAILED(hr)) return hr;
  }
  return S_OK;
}

// Sets every key of `entries` ({key, value}), stopping at the first that cannot be set.
HRESULT SetAll(Registry& registry,
               std::initializer_list<std::pair<std::u16string, std::u16string>> entries) {
  // Entries set before a failing one stay set in this registry object.
  for (const auto& [key, value] : entries) {
    if (HRESULT hr = registry.Set(key, value); FAILED(hr)) return hr;
  }
  return S_OK;
}

// Dispatch interfaces count always, plain ones only with the dual or automation bit. The mask is
// 0x40 | 0x100 = 0x140, so flags 0x100 qualify and flags 0x10 do not.
bool IsAutomationInterface(const TypeIdentity& type) {
  return type.kind == TKIND_DISPATCH || (type.kind == TKIND_INTERFACE &&
                                         (type.flags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)));
}

// Writes the version's keys first, then three keys for each automation interface. EraseTypeLib
// recognises the interfaces by exactly these keys, so the two must change together.
HRESULT RecordTypeLib(Registry& registry, ITypeLib* library, std::u16string_view file,
                      std::u16string_view helpDir) {
  LibraryIdentity lib;
  if (HRESULT hr = Identify(library, lib); FAILED(hr)) return hr;
  const std::u16string version = TypeLibVersionKey(lib.guid, lib.major, lib.minor);
  const std::u16string versionText = VersionText(lib.major, lib.minor);
  HRESULT hr =
      SetAll(registry, {{version, lib.name},
                        {TypeLibFileKey(lib.guid, lib.major, lib.minor), std::u16string(file)},
                        {SubKey(version, u"FLAGS"), u"0"},
                        {SubKey(version, u"HELPDIR"), std::u16string(helpDir)}});
  if (FAILED(hr)) return hr;
  return ForEachType(library, [&](const TypeIdentity& type) {
    if (!IsAutomationInterface(type)) return S_OK;
    const std::u16string key = InterfaceKey(type.guid);
    return SetAll(registry, {{key, type.name},
                             {SubKey(key, u"TypeLib"), FormatGuid(lib.guid)},
                             {SubKey(key, u"TypeLib\\Version"), versionText}});
  });
}

// Removes the library's version and the interfaces recorded for it. S_FALSE when that version
// was not registered.
HRESULT EraseTypeLib(Registry& registry, const GUID& libid, WORD major, WORD minor) {
  // Works from the registry alone, so the library's file need not exist any more. An interface is
  // found through its TypeLib subkey, which names the library that owns it.
  const std::u16string version = TypeLibVersionKey(libid, major, minor);
  const std::u16string versionText = VersionText(major, minor);
  const std::u16string libidText = FormatGuid(libid);
  std::vector<std::u16string> interfaces;
  for (const auto& [key, value] : registry.Entries()) {
    constexpr std::u16string_view kSuffix = u"\\TypeLib";
    // A key no longer than the suffix has no owner in front of it. Testing the length first also
    // keeps the subtraction from wrapping around.
    if (key.size() <= kSuffix.size() ||
        !SameName(key.substr(key.size() - kSuffix.size()), kSuffix)) {
      continue;
    }
    const std::u16string owner = key.substr(0, key.size() - kSuffix.size());
    const auto id = ParseGuid(owner.substr(owner.find(u'\\') + 1));
    // Classes have a TypeLib subkey too, so the owner must be exactly the key of an interface.
    // Library and version must match as well: an interface since recorded for another version, or
    // by another library, is kept.
    if (id && SameName(owner, InterfaceKey(*id)) && SameName(value, libidText) &&
        SameName(registry.Get(SubKey(key, u"Version")).value_or(u""), versionText)) {
      interfaces.push_back(owner);
    }
  }
  // Removal waits until the walk over the entries has ended, so the walk does not see the registry
  // change.
  for (const std::u16string& key : interfaces) registry.RemoveTree(key);
  // Has to be asked before the tree is removed, since the return value depends on it.
  const bool registered = registry.HasTree(version);
  registry.RemoveTree(version);
  return registered ? S_OK : S_FALSE;
}

// Records each creatable coclass under its class key and under its ProgID, which point at each
// other. ClassServerKey holds the file that CoGetClassObject later loads.
HRESULT RecordClasses(Registry& registry, ITypeLib* library, std::u16string_view file) {
  LibraryIdentity lib;
  if (HRESULT hr = Identify(library, lib); FAILED(hr)) return hr;
  return ForEachType(library, [&](const TypeIdentity& type) {
    // A coclass without the creatable flag gets no keys, as clients cannot make it through
    // activation.
    if (type.kind != TKIND_COCLASS || !(type.flags & TYPEFLAG_FCANCREATE)) return S_OK;
    const std::u16string key = ClassKey(type.guid);
    // Library name, dot, class name: library Shapes with class Circle gives Shapes.Circle.
    const std::u16string progId = lib.name + u"." + type.name;
    return SetAll(registry, {{key, type.name},
                             {ClassServerKey(type.guid), std::u16string(file)},
                             // Its objects are called on the thread that made them.
                             {SubKey(ClassServerKey(type.guid), u"ThreadingModel"), u"Apartment"},
                             {SubKey(key, u"ProgID"), progId},
                             {SubKey(key, u"TypeLib"), FormatGuid(lib.guid)},
                             {SubKey(key, u"Version"), VersionText(lib.major, lib.minor)},
                             {progId, type.name},
                             {SubKey(progId, u"CLSID"), FormatGuid(type.guid)}});
  });
}

// Takes the list of classes from the library but each ProgID from the registry, so a ProgID
// recorded under an earlier name is found too. Coclasses that are not creatable are included; they
// normally have no keys to remove.
HRESULT EraseClasses(Registry& registry, ITypeLib* library) {
  return ForEachType(library, [&](const TypeIdentity& type) {
    if (type.kind != TKIND_COCLASS) return S_OK;
    const std::u16string key = ClassKey(type.guid);
    // The ProgID goes only while it still names this class.
    if (const auto progId = registry.Get(SubKey(key, u"ProgID"))) {
      const auto named = registry.Get(SubKey(*progId, u"CLSID"));
      if (named && ParseGuid(*named) == type.guid) registry.RemoveTree(*progId);
    }
    // Comes last, because the ProgID is read from below this key.
    registry.RemoveTree(key);
    return S_OK;
  });
}

// The text before the last slash: /opt/app/server.so gives /opt/app. A name without a slash gives
// an empty string.
std::u16string FolderOf(std::u16string_view file) {
  const std::size_t slash = file.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? u"" : file.substr(0, slash));
}

// What a failed change of the registry means to the registration of a server.
HRESULT ServerStatus(HRESULT hr) {
  // General and registry failures become SELFREG_E_CLASS. Other statuses, such as
  // SELFREG_E_TYPELIB from the callers' own checks, pass through unchanged.
  return hr == E_OUTOFMEMORY || hr == E_FAIL || hr == REGDB_E_READREGDB || hr == REGDB_E_WRITEREGDB
             ? SELFREG_E_CLASS
             : hr;
}

// ... and to the registration of a type library.
HRESULT TypeLibStatus(HRESULT hr) {
  return hr == REGDB_E_READREGDB || hr == REGDB_E_WRITEREGDB ? TYPE_E_REGISTRYACCESS : hr;
}

}  // namespace

// Loads the type library that the server file carries and records first the library, then its
// classes, in one registry change. The same path is stored as the library's file and as the server
// to load.
HRESULT RegisterServer(std::u16string_view file) {
  return ServerStatus(Guarded([&] {
    // LoadTypeLib needs terminated text, which a string view does not promise.
    const std::u16string path(file);
    Ptr<ITypeLib> library;
    if (FAILED(LoadTypeLib(path.c_str(), library.Put()))) return SELFREG_E_TYPELIB;
    return Registry::Change([&](Registry& registry) {
      if (FAILED(RecordTypeLib(registry, library.Get(), path, FolderOf(path)))) {
        return SELFREG_E_TYPELIB;
      }
      return FAILED(RecordClasses(registry, library.Get(), path)) ? SELFREG_E_CLASS : S_OK;
    });
  }));
}

// The file must still be loadable, because its type library tells which classes and which version
// to remove.
HRESULT UnregisterServer(std::u16string_view file) {
  return ServerStatus(Guarded([&] {
    const std::u16string path(file);
    Ptr<ITypeLib> library;
    if (FAILED(LoadTypeLib(path.c_str(), library.Put()))) return SELFREG_E_TYPELIB;
    LibraryIdentity lib;
    if (FAILED(Identify(library.Get(), lib))) return SELFREG_E_TYPELIB;
    return Registry::Change([&](Registry& registry) {
      if (FAILED(EraseClasses(registry, library.Get()))) return SELFREG_E_CLASS;
      // The result is ignored on purpose: S_FALSE only says the version was not registered, so
      // unregistering again still succeeds.
      EraseTypeLib(registry, lib.guid, lib.major, lib.minor);
      return S_OK;
    });
  }));
}

}  // namespace com

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
  if (!ptlib || !szFullPath) return E_POINTER;
  return com::TypeLibStatus(com::Guarded([&] {
    const std::u16string_view file = szFullPath;
    // Without a help folder, the folder of the library file is recorded.
    const std::u16string helpDir = szHelpDir ? std::u16string(szHelpDir) : com::FolderOf(file);
    return com::Registry::Change([&](com::Registry& registry) {
      return com::RecordTypeLib(registry, ptlib, file, helpDir);
    });
  }));
}

// Locale and platform are accepted but not used: all entries of the version go together.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND) {
  return com::TypeLibStatus(com::Guarded([&] {
    return com::Registry::Change([&](com::Registry& registry) {
      // S_FALSE counts as success to callers that test with FAILED, so a version that was not
      // registered is turned into an error here.
      return com::EraseTypeLib(registry, libID, wVerMajor, wVerMinor) == S_FALSE
                 ? TYPE_E_REGISTRYACCESS
                 : S_OK;
    });
  }));
}
