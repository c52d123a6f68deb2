#pragma once
// What a control asks of the desktop: where the cursor is, which widget is under a point, and a
// turn of the message loop.
#include <QPoint>

class QWidget;

namespace platform::ui {

// In global (screen) coordinates.
QPoint CursorPosition();

// The innermost widget of this application under a global point, or null.
QWidget* WidgetAt(QPoint global);

// Lets every pending window message run.
void RunPendingMessages();

}  // namespace platform::ui
