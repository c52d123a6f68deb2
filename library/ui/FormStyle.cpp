/*
 * Gives windows and labels a common look. A window gets its flags and fixed size first and is
 * centred afterwards, because centring reads that size.
 */
#include "library/ui/FormStyle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "library/ui/modGeneral.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"

namespace brisel {

void MakeToolWindow(QWidget& window, const QString& name, const QString& title, int width,
                    int height) {
  window.setObjectName(name);
  window.setWindowTitle(title);
  // Qt hides a visible window when its flags change, so call this before showing it.
  window.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setFixedSize(width, height);
}

void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The client area is placed, so the frame that a window manager adds does not shift it.
  const QRect area = screen->availableGeometry();
  // With an available area of 1920 x 1080 at the origin the centre is (959, 539), so a 337 x 60
  // window lands at (791, 509).
  window.setGeometry(
      QRect(area.center() - QPoint(window.width() / 2, window.height() / 2), window.size()));
}

QLabel* MakeLabel(QWidget& parent, const QString& name, int left, int top, int width, int height,
                  std::int32_t textColour, Qt::Alignment alignment) {
  // The parent owns the label and deletes it.
  auto* label = new QLabel(&parent);
  label->setObjectName(name);
  label->setGeometry(left, top, width, height);
  label->setAlignment(alignment | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(false);
  label->setFont(platform::ui::NamedFont(QStringLiteral("Tahoma"), 9.75));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, platform::ui::ToQColor(TranslateColor(textColour)));
  label->setPalette(palette);
  return label;
}

}  // namespace brisel
