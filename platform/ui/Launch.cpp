/*
 * Checks the file first, then starts it detached, so Started means only that the process was
 * launched, not how it ended.
 */
#include "platform/ui/Launch.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform::ui {

StartResult StartProgram(const QString& path) {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.isFile()) return StartResult::NotFound;
  const QString program = file.absoluteFilePath();

  // Decided before the executable check: dosbox reads the .com file as data, so it needs no
  // execute permission.
  if (file.suffix().compare(QLatin1String("com"), Qt::CaseInsensitive) == 0) {
    const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    if (dosbox.isEmpty()) return StartResult::NoDosbox;
    return QProcess::startDetached(dosbox, {program}) ? StartResult::Started
                                                      : StartResult::CannotStart;
  }
  if (!file.isExecutable()) return StartResult::CannotStart;
  return QProcess::startDetached(program, {}) ? StartResult::Started : StartResult::CannotStart;
}

}  // namespace platform::ui
