#pragma once
// The QApplication that the windows run in, made here when the calling process has none.
#include <optional>
#include <string>

class QApplication;

namespace platform::ui {

// The platform (as Qt's -platform argument takes it) that a QApplication made now would open
// successfully, or nothing when no display can be had. Looks at QT_QPA_PLATFORM, or else at the
// session the way Qt chooses its default, and tries the display itself before saying yes.
std::optional<std::string> OpenablePlatform();

// The process's QApplication: the caller's when it has one, else one made here on the platform
// that OpenablePlatform names. Null when widgets cannot be shown: no display, a caller's
// application without widgets, or a call on a thread other than the application's (or, when there
// is none yet, other than the process's first thread). Never lets Qt abort the process for want of
// a display.
QApplication* EnsureApplication();

}  // namespace platform::ui
