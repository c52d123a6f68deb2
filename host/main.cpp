// The host program: shows frmMain and runs until it is closed.
#include <QApplication>
#include <cstdio>

#include "host/frmMain.h"
#include "platform/com/Api.h"
#include "platform/ui/Application.h"

namespace {

// The runtime is let go after Qt: its last CoUninitialize unloads the library, whose code and
// strings Qt may still refer to until the application is gone.
class ComSession {
 public:
  ComSession() { (void)CoInitialize(nullptr); }
  ~ComSession() { CoUninitialize(); }
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  // Qt would abort the process for want of a display; say so instead.
  if (!platform::ui::OpenablePlatform()) {
    std::fputs("sample: no display can be opened (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM)\n",
               stderr);
    return 1;
  }
  const ComSession com;
  QApplication app(argc, argv);
  // Destroyed before the application, which releases the Ассемблер object.
  sample::frmMain window(QCoreApplication::applicationDirPath());
  window.show();
  return app.exec();
}
