#pragma once
// How the host's windows are laid out and coloured: positions and sizes in twips, fixed-size tool
// windows centred on the screen, fonts by name.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace sample {

// 15 twips are one pixel at 96 dots per inch; a part of a pixel rounds to the nearest.
int Px(int twips);
QRect TwipRect(int left, int top, int width, int height);

// A fixed-size tool window with a small title bar, `width` x `height` twips, no minimise or
// maximise box; with `closeBox` false also no close box or system menu.
void MakeToolWindow(QWidget& window, const QString& name, const QString& title, int width,
                    int height, bool closeBox);

// Moves the window to the centre of its screen.
void CentreOnScreen(QWidget& window);

// Sets the background, and the text colour when given, of a widget.
void SetColours(QWidget& widget, const QColor& background, const QColor& text);

// A font of that family and size, bold and italic as asked.
QFont Font(const QString& family, double pointSize, bool boldItalic);

// The grey of the push buttons.
inline const QColor kButtonGrey{192, 192, 192};

}  // namespace sample
