// Renders the main window and the About box as PNG files into the folder given as the first
// argument.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "host/frmAbout.h"
#include "host/frmMain.h"

namespace {

bool Save(QWidget& window, const QDir& out, const QString& name) {
  window.show();
  const QString path = out.filePath(name + QStringLiteral(".png"));
  const bool saved = window.grab().toImage().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
  if (!out.mkpath(QStringLiteral("."))) return 1;
  sample::frmMain main(QCoreApplication::applicationDirPath());
  bool ok = Save(main, out, QStringLiteral("frmMain"));
  sample::frmAbout about(&main);
  ok &= Save(about, out, QStringLiteral("frmAbout"));
  return ok ? 0 : 1;
}
