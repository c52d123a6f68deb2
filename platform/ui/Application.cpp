#include "platform/ui/Application.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QThread>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform::ui {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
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
  void* display = connect(nullptr);
  if (!display) return false;
  disconnect(display);
  return true;
}

struct PlatformKind {
  std::string_view name;
  const char* plugin;  // file in the platforms plugin folder
  bool (*reachable)();
};

// The platforms that can be tried before Qt is asked to open them; any other is refused, since a
// platform that fails to open aborts the process.
constexpr std::array<PlatformKind, 6> kPlatforms = {{
    {"offscreen", "libqoffscreen.so", Always},
    {"minimal", "libqminimal.so", Always},
    {"vnc", "libqvnc.so", Always},
    {"xcb", "libqxcb.so", X11Reachable},
    {"wayland", "libqwayland-generic.so", WaylandReachable},
    {"wayland-egl", "libqwayland-egl.so", WaylandReachable},
}};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The plugin loads with everything it links against.
bool PluginLoads(const char* file) {
  // Where Qt looks for platform plugins; asked without an application, so nothing is cached.
  std::vector<std::string> folders = Split(Env("QT_QPA_PLATFORM_PLUGIN_PATH"), ':');
  for (const std::string& path : Split(Env("QT_PLUGIN_PATH"), ':')) {
    folders.push_back(path + "/platforms");
  }
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  for (const std::string& each : folders) {
    const QString folder = QString::fromStdString(each);
    const QString path = QDir(folder).filePath(QString::fromLatin1(file));
    if (!QFileInfo::exists(path)) continue;
    if (Library(path.toLocal8Bit().constData()).handle) return true;
  }
  return false;
}

// The platforms Qt would try, in its order, each with its options.
std::vector<std::string> Candidates() {
  const std::string chosen = Env("QT_QPA_PLATFORM");
  if (!chosen.empty()) return Split(chosen, ';');
  std::vector<std::string> list;
  if (Env("XDG_SESSION_TYPE") == "wayland") list.push_back("wayland");
  list.push_back("xcb");
  return list;
}

// Once the windows have been shown, Qt holds on to data of this module (an application made here,
// fonts and texts in its caches) until the process ends, so the module must stay: the one that
// holds this function (and with it Qt) stays loaded even when the COM runtime lets the library go
// after its last object.
void KeepLoaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&KeepLoaded), &info) == 0 || info.dli_fname == nullptr) return;
  // A handle that is never closed, on a module already loaded: it only marks it for keeping.
  (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::optional<std::string> OpenablePlatform() {
  for (const std::string& candidate : Candidates()) {
    const std::string name = candidate.substr(0, candidate.find(':'));
    for (const PlatformKind& kind : kPlatforms) {
      if (kind.name == name && PluginLoads(kind.plugin) && kind.reachable()) return candidate;
    }
  }
  return std::nullopt;
}

QApplication* EnsureApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    auto* app = qobject_cast<QApplication*>(existing);
    // Widgets are made and used on the application's own thread only.
    if (!app || app->thread() != QThread::currentThread()) return nullptr;
    // Qt keeps what the windows handed it (fonts, texts) in caches that outlive them.
    KeepLoaded();
    return app;
  }
  // Qt's application belongs on the process's first thread; a call on another one shows nothing.
  if (gettid() != getpid()) return nullptr;
  const std::optional<std::string> platform = OpenablePlatform();
  if (!platform) return nullptr;

  // QApplication keeps argc and argv for its whole life; they name exactly the platform that was
  // tried, so Qt opens no other.
  static std::string name = "brisel";
  static std::string option = "-platform";
  static std::string value;
  static std::array<char*, 4> argv{};
  static int argc = 3;
  value = *platform;
  argv = {name.data(), option.data(), value.data(), nullptr};
  // Made once (the next call finds it as the instance) and never destroyed: Qt cannot be torn
  // down from the exit handlers, after its own statics are gone, and the caller may compile again
  // at any time until the process ends.
  auto* app = new QApplication(argc, argv.data());
  // The library shows its windows from inside a call; closing them must not end the caller.
  QApplication::setQuitOnLastWindowClosed(false);
  KeepLoaded();
  return app;
}

}  // namespace platform::ui
