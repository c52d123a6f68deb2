#include "host/OutputFolder.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

namespace sample {

QString UserDataFolder() {
  // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  const QString base =
      QDir::isAbsolutePath(dataHome) ? dataHome : QDir::homePath() + "/.local/share";
  return QDir::cleanPath(base + QStringLiteral("/brisel"));
}

QString OutputFolder(const QString& programFolder) {
  const QByteArray native = QFile::encodeName(programFolder);
  if (::access(native.constData(), W_OK | X_OK) == 0) return programFolder;
  const QString data = UserDataFolder();
  // When it cannot be made either, the compile itself says that the file cannot be written.
  QDir().mkpath(data);
  return data;
}

}  // namespace sample
