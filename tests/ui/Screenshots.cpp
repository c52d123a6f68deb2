// Renders the progress window at each pass, the result window after a success and a failure, and
// the button in each of its looks, as PNG files into the folder given as the first argument.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/server/StateOutput.h"
#include "library/ui/SilverButton.h"
#include "library/ui/frmResult.h"
#include "library/ui/frmWait.h"

namespace {

// Set once in main, before the first Save; every picture goes below it.
QDir out;

// The .png suffix selects the format. A failure is printed and returned, and the callers go on
// with the remaining pictures.
bool Save(const QImage& image, const QString& name) {
  const QString path = out.filePath(name + QStringLiteral(".png"));
  const bool saved = image.save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
  return saved;
}

// Keyboard focus needs an active window, so this waits for activation before a caller sets the
// focus.
bool Activate(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// Moves the cursor off every window and waits until the buttons' hover watches have stopped.
void Settle(QWidget& window) {
  QCursor::setPos(0, 0);
  for (auto* timer : window.findChildren<QTimer*>(QStringLiteral("Timer1"))) {
    // A watch that does not stop is only reported; the pictures are still taken and the exit code
    // is unaffected.
    if (!QTest::qWaitFor([&] { return !timer->isActive(); })) std::printf("hover watch runs on\n");
  }
}

// One window goes through passes 1 to 4 in order, as in a real run. grab() renders it without it
// being shown.
bool ProgressWindow() {
  bool ok = true;
  brisel::frmWait window;
  for (int pass = 1; pass <= 4; ++pass) {
    window.Update(pass);
    ok &= Save(window.grab().toImage(), QStringLiteral("frmWait-pass%1").arg(pass));
  }
  return ok;
}

bool ResultWindow(const char* name, std::int16_t bytes, std::int16_t line, std::int32_t code) {
  // The state is shared by the whole program, so a path left in it is cleared before the window is
  // built.
  brisel::State().OutputPath.clear();
  brisel::StateOutput output;
  brisel::frmResult window(output);
  std::u16string file;
  window.ShowInfo(bytes, line, file, code);
  Activate(window);
  // Without this a button that happens to lie under the cursor could be pictured in its hover
  // look.
  Settle(window);
  return Save(window.grab().toImage(), QString::fromLatin1(name));
}

bool ButtonLooks() {
  QWidget window;
  window.resize(160, 60);
  // Keeps the window away from (0, 0), where Settle parks the cursor.
  window.move(300, 300);
  auto* button = new brisel::SilverButton(&window);
  button->setGeometry(20, 18, 119, 25);
  button->SetBackColor(12963283);
  button->SetCaption(QStringLiteral("Запуск"));
  // Takes the focus at first, so that the resting and hover pictures have no focus rectangle.
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  other->setGeometry(150, 50, 5, 5);
  Activate(window);
  other->setFocus();
  const QPoint inside(60, 12);
  const auto settle = [&] { Settle(window); };

  std::vector<std::pair<QString, QImage>> looks;
  settle();
  looks.emplace_back(QStringLiteral("resting"), button->grab().toImage());
  QTest::mouseMove(button, inside);
  looks.emplace_back(QStringLiteral("hover"), button->grab().toImage());
  QTest::mousePress(button, Qt::LeftButton, {}, inside);
  looks.emplace_back(QStringLiteral("pressed"), button->grab().toImage());
  // The press gave the button the focus. Releasing at (200, 200), outside its 119 by 25 area, ends
  // the press without a click, and settling then leaves the resting colours with the focus
  // rectangle.
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 200));
  settle();
  looks.emplace_back(QStringLiteral("focused"), button->grab().toImage());
  button->SetEnabled(false);
  looks.emplace_back(QStringLiteral("disabled"), button->grab().toImage());

  bool ok = true;
  for (const auto& [name, image] : looks) ok &= Save(image, QStringLiteral("SilverButton-") + name);

  // All looks side by side, twice the size, for a page.
  constexpr int kScale = 2, kGap = 8;
  const QSize one = looks.front().second.size() * kScale;
  // Five looks of 119 by 25, doubled to 238 by 50, need 5 * (238 + 8) + 8 = 1238 by 66 pixels at a
  // device pixel ratio of 1.
  QImage sheet(static_cast<int>(looks.size()) * (one.width() + kGap) + kGap,
               one.height() + 2 * kGap, QImage::Format_RGB32);
  sheet.fill(QColor(211, 205, 197));
  QPainter painter(&sheet);
  for (std::size_t i = 0; i < looks.size(); ++i) {
    painter.drawImage(QRect(QPoint(kGap + static_cast<int>(i) * (one.width() + kGap), kGap), one),
                      looks[i].second);
  }
  painter.end();
  // The single & still saves the sheet when an earlier picture failed; && would skip it.
  return ok & Save(sheet, QStringLiteral("SilverButton-looks"));
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform while being constructed. A value
  // from the caller is respected.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  out.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
  // Creates the folder itself, with its parents, if it is not there yet.
  if (!out.mkpath(QStringLiteral("."))) return 1;
  bool ok = ProgressWindow();
  ok &= ResultWindow("frmResult-success", 33, 17, 0);
  ok &= ResultWindow("frmResult-failure", 0, 7, 3);
  ok &= ButtonLooks();
  return ok ? 0 : 1;
}
