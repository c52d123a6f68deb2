/*
 * Answers through Qt's application-wide cursor, widget lookup and event queue.
 */
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QCursor>

namespace platform::ui {

QPoint CursorPosition() {
  return QCursor::pos();
}

QWidget* WidgetAt(QPoint global) {
  return QApplication::widgetAt(global);
}

void RunPendingMessages() {
  QCoreApplication::sendPostedEvents();
  // Returns once nothing is pending; it does not wait for new events.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace platform::ui
