// Server files as the loader sees them.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>

#include "platform/com/Server.h"
#include "platform/com/Text.h"

namespace com {
namespace {

struct StatusName {
  HRESULT status;
  const char* name;
};
// DescribeStatus scans these rows from the top and stops at the first match, so if two names
// shared a value, the earlier row would be shown.
constexpr StatusName kStatusNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {RPC_E_CALL_REJECTED, "RPC_E_CALL_REJECTED"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB"},
    {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
    {REGDB_E_KEYMISSING, "REGDB_E_KEYMISSING"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB"},
    {SELFREG_E_CLASS, "SELFREG_E_CLASS"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {TYPE_E_INVDATAREAD, "TYPE_E_INVDATAREAD"},
    {TYPE_E_UNSUPFORMAT, "TYPE_E_UNSUPFORMAT"},
    {TYPE_E_REGISTRYACCESS, "TYPE_E_REGISTRYACCESS"},
    {TYPE_E_LIBNOTREGISTERED, "TYPE_E_LIBNOTREGISTERED"},
    {TYPE_E_WRONGTYPEKIND, "TYPE_E_WRONGTYPEKIND"},
    {TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND"},
    {TYPE_E_BADMODULEKIND, "TYPE_E_BADMODULEKIND"},
    {TYPE_E_CANTLOADLIBRARY, "TYPE_E_CANTLOADLIBRARY"},
};

// Lets a unique_ptr own a loader handle. A unique_ptr skips its deleter when it holds null, so a
// failed load never reaches dlclose.
struct Unloader {
  void operator()(void* handle) const { dlclose(handle); }
};

}  // namespace

// Asks the loader which loaded object contains the address. The loader may have recorded a
// relative name, so realpath makes it absolute against the current folder and follows symbolic
// links. A failure at either step gives the empty string.
std::u16string ModuleFile(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
  // realpath may write up to PATH_MAX bytes into a buffer passed to it, so this size must not
  // shrink.
  char resolved[PATH_MAX];
  if (!realpath(info.dli_fname, resolved)) return {};
  return FromUtf8(resolved);
}

EntryCall CallServerEntry(const std::string& file, const char* entry) {
  EntryCall call;
  // A name without a slash would be looked for along the library path, not in this folder.
  const std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  // RTLD_NOW resolves undefined functions during loading, so a missing one is reported as a load
  // problem instead of ending the process during the call. RTLD_LOCAL keeps the file's symbols
  // from satisfying those of libraries loaded later.
  const std::unique_ptr<void, Unloader> handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    // Reading dlerror also clears it, so it is called once and its result kept; the text is copied
    // because the loader owns the buffer.
    const char* why = dlerror();
    call.problem = why ? why : "cannot be loaded";
    return call;
  }
  // Nothing checks the signature behind the name: the caller must name a function that takes no
  // arguments and returns an HRESULT.
  const auto function = reinterpret_cast<HRESULT (*)()>(dlsym(handle.get(), entry));
  if (!function) {
    call.outcome = EntryCall::Outcome::NoEntry;
    return call;
  }
  call.outcome = EntryCall::Outcome::Called;
  // The handle must outlive this call. It is released on return, after the status has been copied
  // into the result.
  call.result = function();
  return call;
}

std::string DescribeStatus(HRESULT hr) {
  char number[16];
  // Ten characters and the terminator fit the buffer, and the cast shows a negative status as its
  // plain 32 bits.
  std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(hr));
  for (const StatusName& row : kStatusNames) {
    if (row.status == hr) return std::string(number) + " " + row.name;
  }
  return number;
}

}  // namespace com
