// The progress and result windows: layout, Update, ShowInfo and the two buttons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "library/driver/CompileState.h"
#include "library/server/StateOutput.h"
#include "library/ui/SilverButton.h"
#include "library/ui/SilverProgress.h"
#include "library/ui/frmResult.h"
#include "library/ui/frmWait.h"
#include "platform/ui/Surface.h"
#include "support/TempFolder.h"
#include "support/TestText.h"
#include "ui/UiSupport.h"

namespace {

using brisel::frmResult;
using brisel::frmWait;
using brisel::SilverButton;
using brisel::SilverProgress;
using testing_support::At;
using testing_support::Colour;
using testing_support::U;

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Shared by the labels of both windows. Only the horizontal alignment bits are compared, since
// alignment() also carries the vertical ones. No background fill and no focus mean the gradient
// shows through and tabbing skips the label.
void ExpectLabelStyle(const QLabel& label, QRect geometry, Qt::Alignment horizontal) {
  EXPECT_EQ(label.geometry(), geometry) << label.objectName().toStdString();
  EXPECT_EQ(label.alignment() & Qt::AlignHorizontal_Mask, horizontal);
  EXPECT_EQ(label.font().families().value(0), QStringLiteral("Tahoma"));
  EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 9.75);
  EXPECT_FALSE(label.autoFillBackground());
  EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
}

// Hidden top-level widgets are listed by Qt too, so a null result means that the window no longer
// exists, not merely that it is out of sight.
QWidget* TopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name) return w;
  }
  return nullptr;
}

// ---- frmWait

TEST(frmWait, LoadsShownWithItsLayoutAndGradient) {
  frmWait window;
  // Nothing here calls show(): constructing the window is enough to make it visible.
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.objectName(), QStringLiteral("frmWait"));
  EXPECT_EQ(window.windowTitle(), Q("Компиляция..."));
  EXPECT_EQ(window.size(), QSize(337, 60));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_TRUE(window.windowFlags() & Qt::Tool);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);

  auto* pg = window.findChild<SilverProgress*>(QStringLiteral("pg"));
  ASSERT_TRUE(pg);
  EXPECT_EQ(pg->geometry(), QRect(7, 10, 323, 21));
  EXPECT_EQ(pg->Value(), 0);
  EXPECT_EQ(pg->Max(), 100);
  auto* status = window.findChild<QLabel*>(QStringLiteral("labStatus"));
  ASSERT_TRUE(status);
  ExpectLabelStyle(*status, QRect(6, 36, 325, 25), Qt::AlignLeft);
  EXPECT_TRUE(status->text().isEmpty());

  // The gradient shows around the controls.
  const QImage shown = window.grab().toImage();
  // The three points lie outside both controls: the bar covers columns 7 to 329 and the label 6 to
  // 330. They sample the top, the middle and the last row of the vertical gradient.
  EXPECT_EQ(At(shown, 0, 0), (Colour{104, 110, 110}));
  EXPECT_EQ(At(shown, 336, 30), (Colour{158, 158, 154}));
  EXPECT_EQ(At(shown, 2, 59), (Colour{210, 204, 196}));
}

TEST(frmWait, CentredOnTheScreen) {
  frmWait window;
  const QRect screen = window.screen()->availableGeometry();
  // One pixel of slack absorbs the integer rounding of QRect::center() for odd and even sizes.
  EXPECT_LE(std::abs(window.geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(window.geometry().center().y() - screen.center().y()), 1);
}

TEST(frmWait, UpdateSetsBarAndStatusOfEachPass) {
  struct Case {
    int pass;
    const char* status;
    int lastBlockColumn;
  };
  // Update sets Max to 4, so pass 1 fills five blocks of 13 pixels and its last block ends at
  // column 66; every further pass adds five more, or 65 columns.
  const Case cases[] = {
      {1, "Генерация исходного кода...", 66},
      {2, "Генерация виртуального смещения...", 131},
      {3, "Замена символов с соответствующими смещениями...", 196},
      {4, "Ассемблирование и запись кода в файл...", 261},
  };
  // One window goes through all four passes, so each Update also has to replace what the previous
  // one left.
  frmWait window;
  auto& pg = window.pg();
  for (const Case& c : cases) {
    window.Update(c.pass);
    EXPECT_EQ(pg.Max(), 4);
    EXPECT_EQ(pg.Value(), c.pass);
    EXPECT_EQ(window.labStatus().text(), Q(c.status));
    // The last block's right column, row 10.
    const QImage& bar = pg.Canvas().Image();
    // Column 3 lies in the first block, so its colour serves as the reference for row 10. The
    // column after the last block must differ, which fixes the exact end of the filled part.
    EXPECT_EQ(At(bar, c.lastBlockColumn, 10), At(bar, 3, 10)) << c.pass;
    EXPECT_NE(At(bar, c.lastBlockColumn + 1, 10), At(bar, 3, 10)) << c.pass;
    EXPECT_TRUE(window.isVisible());
  }
}

TEST(frmWait, OtherPassesOnlySetMax) {
  // Values on both sides of the known passes, up to the 16-bit maximum. Pass 5 is missing because
  // it closes the window and has its own test.
  for (const int other : {0, 6, -1, 32767}) {
    frmWait window;
    window.Update(2);
    // Puts a wrong Max in place so that the reset to 4 can be seen. Setting Max does not redraw,
    // so the picture still shows pass 2 and has to stay that way.
    window.pg().SetMax(100);
    const QImage before = window.pg().Canvas().Image();
    window.Update(other);
    EXPECT_EQ(window.pg().Max(), 4) << other;
    EXPECT_EQ(window.pg().Value(), 2) << other;
    EXPECT_EQ(window.labStatus().text(), Q("Генерация виртуального смещения...")) << other;
    EXPECT_EQ(window.pg().Canvas().Image(), before) << other;
    EXPECT_TRUE(window.isVisible());
  }
}

TEST(frmWait, PassFiveClearsTheStatusAndCloses) {
  frmWait window;
  window.Update(3);
  // The starting text is not empty, so the check below also fails if no close event arrives.
  QString statusWhenClosed = QStringLiteral("not closed");
  // The filter reads the label at the moment the close event comes in, which proves that the
  // status is cleared before closing rather than after. The window owns the filter as its parent.
  window.installEventFilter(new testing_support::CloseWatch(
      &window, [&] { statusWhenClosed = window.labStatus().text(); }));
  window.Update(5);
  EXPECT_TRUE(statusWhenClosed.isEmpty());
  EXPECT_FALSE(window.isVisible());
  // Closing hides this window but does not destroy it, so its bar can still be read.
  EXPECT_EQ(window.pg().Max(), 4);
}

TEST(frmWait, UpdateLetsPendingMessagesRun) {
  frmWait window;
  // Pass 5 comes last because it closes the window; the others leave it open for the next round.
  for (const int pass : {0, 1, 2, 3, 4, 6, 5}) {
    bool ran = false;
    // A queued call waits for the event loop, and the test runs none of its own. The flag can
    // therefore be set by the time Update returns only if Update itself processes pending events.
    QMetaObject::invokeMethod(
        &window, [&] { ran = true; }, Qt::QueuedConnection);
    window.Update(pass);
    EXPECT_TRUE(ran) << pass;
  }
}

TEST(LibraryWindows, ProgressWindowIsUnloadedByPassFiveAndLoadedAgainByTheNextUse) {
  // Declared before the windows built on it, so it is destroyed after them.
  brisel::StateOutput output;
  auto windows = brisel::MakeWindows(output);
  ASSERT_TRUE(windows);
  windows->ShowProgress();
  QWidget* first = TopLevel(QStringLiteral("frmWait"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  windows->Update(2);
  windows->Update(5);
  // Pass 5 destroys the window here, so the pointer in first is dead from this point and the
  // window has to be looked up again.
  EXPECT_EQ(TopLevel(QStringLiteral("frmWait")), nullptr);
  // There is no ShowProgress call in between: Update alone creates the window again, shows it and
  // applies the pass.
  windows->Update(1);
  // The cast gives null both for a missing window and for one of another type, so a single
  // assertion covers both.
  auto* again = dynamic_cast<frmWait*>(TopLevel(QStringLiteral("frmWait")));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(again->pg().Value(), 1);
  EXPECT_EQ(again->labStatus().text(), Q("Генерация исходного кода..."));
  EXPECT_EQ(At(again->grab().toImage(), 0, 0), (Colour{104, 110, 110}));
  // Unloads the second window too, so that no frmWait remains for a later lookup by name.
  windows->Update(5);
}

// ---- frmResult

class ResultWindow : public ::testing::Test {
 protected:
  void SetUp() override { brisel::State().OutputPath = U(folder.File("out.com")); }
  void TearDown() override { brisel::State().OutputPath.clear(); }

  QLabel& Label(const char* name) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    // EXPECT, because the ASSERT macros return without a value and so work only in functions
    // returning void.
    EXPECT_TRUE(label) << name;
    return *label;
  }
  SilverButton& Button(const char* name) {
    auto* button = window.findChild<SilverButton*>(QString::fromLatin1(name));
    EXPECT_TRUE(button) << name;
    return *button;
  }
  // Code 0 reports success; the other codes tested here report a failure and also delete the file
  // at the output path, so a test that wants to run its program passes 0.
  void Info(std::int16_t bytes, std::int16_t line, std::int32_t code) {
    std::u16string file = u"inc.asm";
    window.ShowInfo(bytes, line, file, code);
  }
  // Null as long as the window has not put up a message box of its own.
  QMessageBox* Message() { return window.findChild<QMessageBox*>(); }

  testing_support::TempFolder folder;
  brisel::StateOutput output;
  frmResult window{output};
};

TEST_F(ResultWindow, LayoutNamesAndTabOrder) {
  EXPECT_EQ(window.objectName(), QStringLiteral("frmResult"));
  EXPECT_EQ(window.windowTitle(), Q("Результат компиляции"));
  EXPECT_EQ(window.size(), QSize(297, 114));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_TRUE(window.windowFlags() & Qt::Tool);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window.isModal());

  ExpectLabelStyle(Label("labInfo"), QRect(42, 2, 253, 37), Qt::AlignRight);
  ExpectLabelStyle(Label("labErr"), QRect(2, 42, 293, 37), Qt::AlignRight);
  for (const char* name : {"labInfo", "labErr"}) {
    EXPECT_EQ(Label(name).palette().color(QPalette::WindowText), QColor(255, 248, 211));
    EXPECT_TRUE(Label(name).text().isEmpty());
  }
  EXPECT_EQ(Button("SilverButton2").geometry(), QRect(10, 80, 119, 25));
  EXPECT_EQ(Button("SilverButton1").geometry(), QRect(168, 80, 119, 25));
  EXPECT_EQ(Button("SilverButton2").Caption(), Q("Запуск"));
  EXPECT_EQ(Button("SilverButton1").Caption(), Q("Закрыть"));
  // Tab order starts at the close button on the right and moves on to the run button on the left.
  EXPECT_EQ(Button("SilverButton1").nextInFocusChain(), &Button("SilverButton2"));

  // The picture: 48 x 48, transparent corners, something drawn.
  QLabel& image = Label("Image1");
  EXPECT_EQ(image.geometry(), QRect(2, 2, 48, 48));
  const QImage picture = image.pixmap().toImage();
  EXPECT_EQ(picture.size(), QSize(48, 48));
  EXPECT_TRUE(picture.hasAlphaChannel());
  // The alpha values show that the picture keeps its transparency: both lower corners are clear
  // while the centre is opaque.
  EXPECT_EQ(qAlpha(picture.pixel(0, 47)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(47, 47)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(24, 24)), 255);
}

TEST_F(ResultWindow, OpensWithTheFocusOnTheCloseButton) {
  // Qt gives a widget the focus only inside the active window, so hasFocus() would be false
  // without this wait.
  ASSERT_TRUE(testing_support::ShowActive(window));
  EXPECT_TRUE(Button("SilverButton1").hasFocus());
}

TEST_F(ResultWindow, ButtonsGetTheLightWindowColourBeforeTheirCaptionsRedraw) {
  for (const char* name : {"SilverButton1", "SilverButton2"}) {
    // 12963283 is 0xC5CDD3 with red in the lowest byte, hence RGB(211, 205, 197). Column 118 is
    // the right edge of the 119-pixel button, where this background shows; the window's own
    // gradient ends in the same colour.
    EXPECT_EQ(Button(name).BackColor(), 12963283);
    EXPECT_EQ(At(Button(name).Canvas().Image(), 118, 10), (Colour{211, 205, 197})) << name;
  }
  const QImage shown = window.grab().toImage();
  EXPECT_EQ(At(shown, 0, 0), (Colour{104, 110, 110}));
  EXPECT_EQ(At(shown, 150, 57), (Colour{158, 158, 154}));
  EXPECT_EQ(At(shown, 296, 113), (Colour{211, 205, 197}));
}

TEST_F(ResultWindow, ShowInfoTexts) {
  struct Case {
    std::int32_t code;
    std::int16_t bytes;
    std::int16_t line;
    const char* info;
    const char* err;
  };
  // The success text gives the bytes and ignores the line; the failure text gives the line and
  // ignores the bytes. Codes without a message, such as -1 and 13, leave just the full stop. Lines
  // -2 and 32767 show that the number is printed as a signed 16-bit value.
  const Case cases[] = {
      {0, 33, 4, "Компиляция удалась.\r\n33 байт записано.", ""},
      {0, 0, 0, "Компиляция удалась.\r\n0 байт записано.", ""},
      {1, 0, 5, "Невозможно завершить компиляцию.\r\nОшибка[Строка №5]", "Неизвесная инструкция."},
      {3, 2, 7, "Невозможно завершить компиляцию.\r\nОшибка[Строка №7]", "Символ не найден."},
      {10, 0, 12, "Невозможно завершить компиляцию.\r\nОшибка[Строка №12]",
       "Символ уже существует."},
      {11, 0, 3, "Невозможно завершить компиляцию.\r\nОшибка[Строка №3]",
       "Ошибка ввода-вывода файла."},
      {12, 0, 32767, "Невозможно завершить компиляцию.\r\nОшибка[Строка №32767]",
       "Превышен предел размера программы."},
      {-1, 0, -2, "Невозможно завершить компиляцию.\r\nОшибка[Строка №-2]", "."},
      {13, 0, 1, "Невозможно завершить компиляцию.\r\nОшибка[Строка №1]", "."},
  };
  for (const Case& c : cases) {
    // A new window per case, so no text from an earlier code can satisfy the check.
    frmResult fresh(output);
    std::int16_t bytes = c.bytes, line = c.line;
    std::u16string file = u"inc.asm";
    std::int32_t code = c.code;
    fresh.ShowInfo(bytes, line, file, code);
    EXPECT_EQ(fresh.findChild<QLabel*>(QStringLiteral("labInfo"))->text(), Q(c.info)) << c.code;
    EXPECT_EQ(fresh.findChild<QLabel*>(QStringLiteral("labErr"))->text(), Q(c.err)) << c.code;
    // ShowInfo is given named variables and must leave all four as they were.
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(file, u"inc.asm");
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(ResultWindow, InfoShowsOnTwoLines) {
  Info(33, 0, 0);
  QLabel& info = Label("labInfo");
  const int line = QFontMetrics(info.font()).lineSpacing();
  // The text breaks with \r\n, which has to count as one line break. If both characters broke the
  // line, the height would reach three lines.
  EXPECT_GE(info.sizeHint().height(), 2 * line);
  EXPECT_LT(info.sizeHint().height(), 3 * line);
}

TEST_F(ResultWindow, FailureDeletesTheOutputFileSuccessKeepsIt) {
  struct Case {
    std::int32_t code;
    bool kept;
  };
  const Case cases[] = {{0, true}, {1, false}, {3, false}, {11, false}, {12, false}, {-1, false}};
  for (const Case& c : cases) {
    // Written anew in every round, because the failing codes remove it.
    folder.Write("out.com", "\x90");
    frmResult fresh(output);
    std::int16_t bytes = 1, line = 1;
    std::u16string file;
    std::int32_t code = c.code;
    fresh.ShowInfo(bytes, line, file, code);
    EXPECT_EQ(folder.Exists("out.com"), c.kept) << c.code;
  }
  // Nothing to delete: nothing happens.
  std::filesystem::remove(folder.File("out.com"));
  Info(0, 1, 3);
  EXPECT_FALSE(folder.Exists("out.com"));
  EXPECT_EQ(Label("labErr").text(), Q("Символ не найден."));
}

TEST_F(ResultWindow, CloseButtonEndsTheModalShow) {
  Info(1, 0, 0);
  // Queued before exec(), which blocks: the click can happen only once the modal loop is running.
  // Capturing by reference works because exec() returns before the test ends.
  QTimer::singleShot(0, &window, [&] {
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &window);
    QTest::mouseClick(&Button("SilverButton1"), Qt::LeftButton);
  });
  window.exec();  // returns only through the close button
  EXPECT_FALSE(window.isVisible());
}

void Script(const std::string& path, const std::string& body) {
  // The stream is a temporary, so the file is closed at the end of this statement. Linux refuses
  // to execute a file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

TEST_F(ResultWindow, RunButtonStartsADosProgramInDosboxAndStaysOpen) {
  std::filesystem::create_directory(folder.File("tools"));
  // Appends its argument count and its arguments to the log.
  Script(
      folder.File("tools/dosbox"),
      "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> '" + folder.File("log") + "'\n");
  // The script's folder comes first, so it is found ahead of an installed dosbox. The guard
  // restores PATH when the test ends.
  const testing_support::EnvVar path("PATH", folder.File("tools") + ":/usr/bin:/bin");
  folder.Write("out.com", "\xC3");
  Info(1, 0, 0);
  ASSERT_TRUE(testing_support::ShowActive(window));
  for (int run = 1; run <= 2; ++run) {
    QTest::mouseClick(&Button("SilverButton2"), Qt::LeftButton);
    // The count of 1 proves that the path arrives as a single argument. The log is appended to, so
    // after the second click it holds this pair of lines twice.
    const std::string one = "1\n" + folder.File("out.com") + "\n";
    std::string expected;
    for (int i = 0; i < run; ++i) expected += one;
    // The program runs as a separate process, so its output turns up some time after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return folder.Read("log") == expected; }))
        << folder.Read("log");
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(Message(), nullptr);
}

TEST_F(ResultWindow, RunButtonStartsANativeProgramDirectly) {
  // Without the .com ending the file is started itself, not handed to DOSBox. This replaces the
  // path from SetUp.
  brisel::State().OutputPath = U(folder.File("out"));
  Script(folder.File("out"), "echo started > '" + folder.File("log") + "'\n");
  Info(1, 0, 0);
  ASSERT_TRUE(testing_support::ShowActive(window));
  QTest::mouseClick(&Button("SilverButton2"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return folder.Read("log") == "started\n"; }));
}

TEST_F(ResultWindow, RunButtonThatCannotStartSaysWhyAndStaysOpen) {
  // PATH holds nothing but the temporary folder, so an installed DOSBox cannot be found.
  const testing_support::EnvVar path("PATH", folder.Path());  // no dosbox either
  struct Case {
    const char* name;
    bool exists;
    const char* message;
  };
  // DOSBox is missing in both cases, yet the first reports the missing file, so that problem takes
  // precedence.
  const Case cases[] = {
      {"missing.com", false, "Файл не найден"},
      {"there.com", true,
       "Для запуска программ DOS нужен DOSBox.\nУстановите его командой\napt-get install dosbox"},
  };
  for (const Case& c : cases) {
    frmResult fresh(output);
    if (c.exists) folder.Write(c.name, "\xC3");
    // Set after the window is built and without a ShowInfo call: the run button reads the path
    // when it is clicked.
    brisel::State().OutputPath = U(folder.File(c.name));
    ASSERT_TRUE(testing_support::ShowActive(fresh));
    QTest::mouseClick(fresh.findChild<SilverButton*>(QStringLiteral("SilverButton2")),
                      Qt::LeftButton);
    auto* message = fresh.findChild<QMessageBox*>();
    ASSERT_TRUE(message) << c.name;
    // The click has already returned while the box is still open, so showing it does not block;
    // accept() then dismisses it and the result window has to remain.
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), Q(c.message)) << c.name;
    message->accept();
    EXPECT_TRUE(fresh.isVisible());
  }
}

}  // namespace
