/*
 * Turns a failed COM status into Russian text for the user. For a failed creation it joins three
 * things: a cause picked from the status and the file that the registry names for the class, a
 * regsvr command for a library found near the program, and the path of the registry file. The
 * registry is read anew for each such message, and a failure to read it still yields a text.
 */
#include "host/CreateFailure.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>

#include "brisel/AssemblerInterface.h"
#include "platform/com/Registry.h"
#include "platform/com/Server.h"

namespace sample {
namespace {

QString FromUtf16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The file registered as the class's server, if the registry can be read and names one.
std::optional<QString> RegisteredFile() {
  com::Registry registry;
  if (FAILED(com::Registry::Load(registry))) return std::nullopt;
  const auto file = registry.Get(com::ClassServerKey(CLSID_Ассемблер));
  if (!file || file->empty()) return std::nullopt;
  return FromUtf16(*file);
}

// An unreadable registry and a class without a file both show as "?" in the texts that name the
// file.
QString Cause(HRESULT status) {
  const QString file = RegisteredFile().value_or(QStringLiteral("?"));
  switch (status) {
    case REGDB_E_CLASSNOTREG:
      return QStringLiteral("класс не зарегистрирован");
    case CO_E_DLLNOTFOUND:
      // One status covers two cases, told apart here by whether the registered file exists.
      return QFileInfo::exists(file)
                 ? QStringLiteral("библиотека %1, записанная в реестре, не загружается").arg(file)
                 : QStringLiteral("библиотеки %1, записанной в реестре, нет").arg(file);
    case CO_E_ERRORINDLL:
      return QStringLiteral("файл %1, записанный в реестре, не является сервером COM").arg(file);
    case CLASS_E_CLASSNOTAVAILABLE:
    case E_NOINTERFACE:
      return QStringLiteral("библиотека %1 не предоставляет этот класс").arg(file);
    case REGDB_E_READREGDB:
      return QStringLiteral("реестр не читается");
    default:
      return QStringLiteral("библиотека отказала");
  }
}

}  // namespace

QString RegisterCommand(const QString& programFolder) {
  const QDir folder(programFolder);
  // Installed (the server folder of this build's install, then plain lib/), then as built.
  for (const char* candidate : {BRISEL_SERVER_FROM_BIN "/libbrisel.so", "../lib/libbrisel.so",
                                "../library/libbrisel.so", "libbrisel.so"}) {
    // Candidates are taken relative to the program's folder, and the first that is a file wins:
    // from /opt/x/bin, "../lib/libbrisel.so" gives /opt/x/lib/libbrisel.so once canonicalFilePath
    // has resolved the "..".
    const QFileInfo file(folder.filePath(QLatin1String(candidate)));
    if (file.isFile()) return QStringLiteral("regsvr ") + file.canonicalFilePath();
  }
  return QStringLiteral("regsvr ПУТЬ/libbrisel.so");
}

QString CreateFailureText(HRESULT status, const QString& programFolder) {
  // The four values go into one arg call, which fills the markers in a single pass, so a "%1"
  // inside a path is left as it is.
  return QStringLiteral(
             "Невозможно создать объект «Ассемблер» библиотеки Brisel: %1 (%2).\n\n"
             "Зарегистрируйте библиотеку командой\n%3\n\nРеестр: %4")
      .arg(Cause(status), QString::fromStdString(com::DescribeStatus(status)),
           RegisterCommand(programFolder), QString::fromStdString(com::RegistryFile()));
}

QString CallFailureText(const char* call, HRESULT status) {
  return QStringLiteral("Вызов %1 библиотеки Brisel не удался (%2).")
      .arg(QString::fromUtf8(call), QString::fromStdString(com::DescribeStatus(status)));
}

}  // namespace sample
