#pragma once
// Starting a program file as a new process that nobody waits for.
#include <QString>

namespace platform::ui {

enum class StartResult { Started, NotFound, NoDosbox, CannotStart };

// A native executable is started directly; a DOS program (.com) in dosbox when dosbox is on the
// PATH (NoDosbox when it is not). Never through a shell: the path is one argument of the new
// process.
StartResult StartProgram(const QString& path);

}  // namespace platform::ui
