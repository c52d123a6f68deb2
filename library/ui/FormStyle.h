#pragma once
// What the two windows share: their frame, their placement and their labels.
#include <QString>
#include <cstdint>

class QLabel;
class QWidget;

namespace brisel {

// A fixed-size tool window with a small title bar and no system menu, close, minimise or maximise
// box, not in the taskbar, with a client area of `width` x `height` pixels.
void MakeToolWindow(QWidget& window, const QString& name, const QString& title, int width,
                    int height);

// Moves the window to the centre of its screen.
void CentreOnScreen(QWidget& window);

// A label with a transparent background in Tahoma 9.75 pt, at (left, top) with the given size.
QLabel* MakeLabel(QWidget& parent, const QString& name, int left, int top, int width, int height,
                  std::int32_t textColour, Qt::Alignment alignment);

}  // namespace brisel
