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
#include <vector>

#include "platform/ui/Display.h"

namespace platform::ui {
namespace {

// The plugin loads with everything it links against.
bool PluginLoads(const char* file) {
  // Where Qt looks for platform plugins; asked without an application, so nothing is cached.
  std::vector<std::string> folders = PlatformPluginFoldersFromEnvironment();
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  for (const std::string& each : folders) {
    const QString folder = QString::fromStdString(each);
    const QString path = QDir(folder).filePath(QString::fromLatin1(file));
    if (!QFileInfo::exists(path)) continue;
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      dlclose(handle);
      return true;
    }
  }
  return false;
}

// Once the windows have been shown, Qt holds on to data of this module (an application made here,
// fonts and texts in its caches) until the process ends, so the module must stay: the one that
// holds this function (the library's windows module, and with it Qt) stays loaded even when the
// library that loaded it is let go after its last object.
void KeepLoaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&KeepLoaded), &info) == 0 || info.dli_fname == nullptr) return;
  // A handle that is never closed, on a module already loaded: it only marks it for keeping.
  (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::optional<std::string> OpenablePlatform() {
  for (const std::string& candidate : CandidatePlatforms()) {
    const PlatformKind* kind = FindPlatformKind(candidate);
    if (kind && PluginLoads(kind->plugin) && kind->reachable()) return candidate;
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
