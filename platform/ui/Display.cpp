/*
 * Works out from the environment which Qt platforms to consider and probes their displays by
 * loading the X11 or Wayland client library at run time. CandidatePlatforms gives the names in
 * order, FindPlatformKind maps each to a table entry, and that entry's reachable function makes a
 * trial connection. Nothing is cached, so each call reads the environment and connects afresh.
 */
#include "platform/ui/Display.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform::ui {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further separator the end is clamped to the text's size, which makes start pass it
    // and ends the loop. Empty parts are dropped: "xcb;;vnc" gives "xcb" and "vnc".
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A shared library that is dlclosed when the probe is done.
struct Library {
  explicit Library(const char* name) : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  template <typename F>
  F* Find(const char* symbol) const {
    return handle ? reinterpret_cast<F*>(dlsym(handle, symbol)) : nullptr;
  }
  void* handle;
};

bool Always() {
  return true;
}

// Connects to the X server the way the xcb platform will (DISPLAY, its authority), then leaves.
bool X11Reachable() {
  if (Env("DISPLAY").empty()) return false;
  // Declared before the connection is made, so the library is unloaded only after disconnect has
  // run.
  const Library xcb("libxcb.so.1");
  using Connect = void*(const char*, int*);
  using HasError = int(void*);
  using Disconnect = void(void*);
  auto* connect = xcb.Find<Connect>("xcb_connect");
  auto* hasError = xcb.Find<HasError>("xcb_connection_has_error");
  auto* disconnect = xcb.Find<Disconnect>("xcb_disconnect");
  if (!connect || !hasError || !disconnect) return false;
  void* connection = connect(nullptr, nullptr);
  if (!connection) return false;
  // xcb_connect reports failure through the state of the object it returns, so a non-null pointer
  // does not prove a connection. The object must be disconnected in either case.
  const bool ok = hasError(connection) == 0;
  disconnect(connection);
  return ok;
}

bool WaylandReachable() {
  const Library wayland("libwayland-client.so.0");
  using Connect = void*(const char*);
  using Disconnect = void(void*);
  auto* connect = wayland.Find<Connect>("wl_display_connect");
  auto* disconnect = wayland.Find<Disconnect>("wl_display_disconnect");
  if (!connect || !disconnect) return false;
  // Null makes the client library pick the display from the environment itself; here a failure
  // does come back as null.
  void* display = connect(nullptr);
  if (!display) return false;
  disconnect(display);
  return true;
}

// FindPlatformKind hands out pointers into this table, so its entries must keep static storage.
constexpr std::array<PlatformKind, 6> kPlatforms = {{
    {"offscreen", "libqoffscreen.so", Always},
    {"minimal", "libqminimal.so", Always},
    {"vnc", "libqvnc.so", Always},
    {"xcb", "libqxcb.so", X11Reachable},
    {"wayland", "libqwayland-generic.so", WaylandReachable},
    {"wayland-egl", "libqwayland-egl.so", WaylandReachable},
}};

}  // namespace

std::vector<std::string> CandidatePlatforms() {
  const std::string chosen = Env("QT_QPA_PLATFORM");
  if (!chosen.empty()) return Split(chosen, ';');
  std::vector<std::string> list;
  // In a Wayland session xcb still follows as the second choice.
  if (Env("XDG_SESSION_TYPE") == "wayland") list.push_back("wayland");
  list.push_back("xcb");
  return list;
}

const PlatformKind* FindPlatformKind(const std::string& candidate) {
  // Options after the first colon are cut off for the lookup: "vnc:size=800x600" is found as
  // "vnc". Without a colon, find gives npos and substr keeps the whole text.
  const std::string_view name = std::string_view(candidate).substr(0, candidate.find(':'));
  for (const PlatformKind& kind : kPlatforms) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

std::vector<std::string> PlatformPluginFoldersFromEnvironment() {
  std::vector<std::string> folders = Split(Env("QT_QPA_PLATFORM_PLUGIN_PATH"), ':');
  // These entries are plugin roots, hence the added subfolder; those of the other variable are
  // platforms folders already and come first.
  for (const std::string& path : Split(Env("QT_PLUGIN_PATH"), ':')) {
    folders.push_back(path + "/platforms");
  }
  return folders;
}

bool DisplayReachable() {
  for (const std::string& candidate : CandidatePlatforms()) {
    const PlatformKind* kind = FindPlatformKind(candidate);
    if (kind && kind->reachable()) return true;
  }
  return false;
}

}  // namespace platform::ui
