#pragma once
// Where the host writes Hello.com.
#include <QString>

namespace sample {

// The user's data folder of the program: $XDG_DATA_HOME/brisel when that variable holds an
// absolute path, else ~/.local/share/brisel.
QString UserDataFolder();

// The program folder while it can be written; else the user's data folder, which is created when
// needed. An installed program's folder belongs to the system, not to the user.
QString OutputFolder(const QString& programFolder);

}  // namespace sample
