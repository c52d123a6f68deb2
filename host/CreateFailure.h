#pragma once
// What the user is told when the Ассемблер class cannot be created.
#include <QString>

#include "platform/com/Types.h"

namespace sample {

// The command that registers the library: its file found beside the program (installed, or in
// the build tree), or a placeholder path.
QString RegisterCommand(const QString& programFolder);

// Names the cause of `status` as far as the registry tells it, the command that registers the
// library and the registry file in use.
QString CreateFailureText(HRESULT status, const QString& programFolder);

// A call into the created object that failed.
QString CallFailureText(const char* call, HRESULT status);

}  // namespace sample
