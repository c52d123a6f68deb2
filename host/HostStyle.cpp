/*
 * Gives the host's windows their look: sizes and places given in twips become pixels, and helpers
 * set window frames, colours and fonts. MakeToolWindow fixes the size that CentreOnScreen then
 * reads, so it has to run first.
 */
#include "host/HostStyle.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "platform/ui/Fonts.h"

namespace sample {

// At 15 twips to a pixel, 100 twips are 6.67 and round to 7; dividing by 15.0 rather than 15 keeps
// the fraction.
int Px(int twips) {
  return static_cast<int>(std::nearbyint(twips / 15.0));
}

QRect TwipRect(int left, int top, int width, int height) {
  return {Px(left), Px(top), Px(width), Px(height)};
}

void MakeToolWindow(QWidget& window, const QString& name, const QString& title, int width,
                    int height, bool closeBox) {
  window.setObjectName(name);
  window.setWindowTitle(title);
  Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // Qt hides a visible window when its flags change, so this belongs before the window is shown.
  window.setWindowFlags(flags);
  // The sizes hold every control with its margins, so they are the client area: the frame that
  // the window manager adds cannot be known before the window is shown.
  window.setFixedSize(Px(width), Px(height));
}

void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The available area leaves out panels and need not start at 0,0, hence its own centre is used.
  const QRect area = screen->availableGeometry();
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

void SetColours(QWidget& widget, const QColor& background, const QColor& text) {
  QPalette palette = widget.palette();
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, background);
  }
  // An invalid QColor keeps the widget's present text colours.
  if (text.isValid()) {
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(role, text);
    }
  }
  widget.setPalette(palette);
}

QFont Font(const QString& family, double pointSize, bool boldItalic) {
  QFont font = platform::ui::NamedFont(family, pointSize);
  font.setBold(boldItalic);
  font.setItalic(boldItalic);
  return font;
}

}  // namespace sample
