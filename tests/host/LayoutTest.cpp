// The two windows as laid out: sizes and positions from twips, captions, colours and fonts.
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

#include "HostSupport.h"
#include "SampleLines.h"
#include "host/frmAbout.h"

namespace {

using host_test::Child;
using host_test::Host;
using host_test::Q;
using testing_support::At;
using testing_support::Colour;

// Twips as stored, at 15 twips a pixel, parts of a pixel rounded.
QRect Twips(double left, double top, double width, double height) {
  // Each value is rounded on its own, halves away from zero, and the right edge is not derived
  // from a rounded left one: a left of 1283 is 85.53 and gives 86, a width of 3165 gives exactly
  // 211.
  const auto px = [](double t) { return static_cast<int>(std::lround(t / 15)); };
  return {px(left), px(top), px(width), px(height)};
}

Colour Of(const QColor& c) {
  return {c.red(), c.green(), c.blue()};
}

// Compares the family the font asks for, not the one the system resolves it to, so the result does
// not depend on installed fonts. One flag stands for both bold and italic; a font with just one of
// them fails.
void ExpectFont(const QFont& font, const char* family, double points, bool boldItalic,
                const QString& what) {
  // value(0) yields an empty string for an empty list, so a font without families fails the
  // comparison instead of reading out of range.
  EXPECT_EQ(font.families().value(0), QLatin1String(family)) << what.toStdString();
  EXPECT_DOUBLE_EQ(font.pointSizeF(), points) << what.toStdString();
  EXPECT_EQ(font.bold(), boldItalic) << what.toStdString();
  EXPECT_EQ(font.italic(), boldItalic) << what.toStdString();
}

// closeBox decides two flags together, the close button and the system menu. Equal minimum and
// maximum sizes are what make the window fixed.
void ExpectToolWindow(const QWidget& window, bool closeBox) {
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_EQ(window.windowType(), Qt::Tool);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), closeBox);
  EXPECT_EQ(bool(flags & Qt::WindowSystemMenuHint), closeBox);
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// Centres are whole pixels, so an odd difference between window and screen size cannot be split
// evenly; one pixel either way is allowed for that.
void ExpectCentred(const QWidget& window) {
  const QPoint centre = window.screen()->availableGeometry().center();
  EXPECT_LE(std::abs(window.geometry().center().x() - centre.x()), 1);
  EXPECT_LE(std::abs(window.geometry().center().y() - centre.y()), 1);
}

struct ButtonRow {
  const char* name;
  QRect geometry;
  const char* caption;
};

// A missing button ends this helper, not the calling test, which goes on to its next check. The
// lookup takes direct children, which matters because both windows have a button named cmdAbout.
void ExpectButton(const QWidget& window, const ButtonRow& row) {
  const auto* button = Child<QPushButton>(window, row.name);
  ASSERT_TRUE(button) << row.name;
  EXPECT_EQ(button->geometry(), row.geometry) << row.name;
  EXPECT_EQ(button->text(), Q(row.caption)) << row.name;
  // The parentheses around Colour{...} keep the macro from splitting its arguments at the commas
  // inside the braces.
  EXPECT_EQ(Of(button->palette().color(QPalette::Button)), (Colour{192, 192, 192})) << row.name;
  ExpectFont(button->font(), "Arial", 14.25, true, Q(row.name));
}

using Layout = Host;

TEST_F(Layout, TheMainWindowIsTheFixedToolWindowKelvaneCentredOnTheScreen) {
  // Built directly instead of through Window(), so these checks see the state construction leaves,
  // before ShowActive.
  sample::frmMain window(QStringLiteral("/nowhere"));
  EXPECT_EQ(window.objectName(), QStringLiteral("frmMain"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvane"));
  EXPECT_EQ(window.size(), Twips(0, 0, 5505, 5745).size());
  ExpectToolWindow(window, true);
  ExpectCentred(window);
  // Qt does not set this by default for tool windows, so without it closing the main window would
  // not end the application.
  EXPECT_TRUE(window.testAttribute(Qt::WA_QuitOnClose));
  EXPECT_EQ(Of(window.palette().color(QPalette::Window)), (Colour{0, 0, 0}));
}

TEST_F(Layout, TheMainWindowHoldsTheEditorAndTwoButtons) {
  const sample::frmMain& window = Window();
  const auto* editor = Child<QTextEdit>(window, "txtCod");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->geometry(), Twips(30, 30, 5445, 5235));
  EXPECT_EQ(editor->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Of(editor->palette().color(QPalette::Base)), (Colour{0, 0, 0}));
  EXPECT_EQ(Of(editor->palette().color(QPalette::Text)), (Colour{255, 248, 211}));
  ExpectFont(editor->font(), "Courier New", 12, false, QStringLiteral("txtCod"));
  // join puts line feeds only between the lines; the one added here ends the last line, as the
  // sample text does.
  EXPECT_EQ(editor->toPlainText(),
            host_test::kSampleLines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  // A widget has focus only while its window is active, so this relies on Window() having shown
  // and activated it.
  EXPECT_TRUE(editor->hasFocus());

  ExpectButton(window, {"cmdAbout", Twips(60, 5310, 375, 375), "?"});
  ExpectButton(window, {"cmdCompile", Twips(3420, 5310, 2055, 375), "Компиляция"});

  // Every control lies inside the window.
  for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // A child that is itself a window has its geometry in screen coordinates, so comparing it with
    // this window's rect would mean nothing.
    if (control->isWindow()) continue;
    EXPECT_TRUE(window.rect().contains(control->geometry())) << control->objectName().toStdString();
  }
}

TEST_F(Layout, TheSampleShowsWholeWithoutScrollBars) {
  // Control goes through Window(), which shows the window. In a hidden window isVisible() is false
  // for the scroll bars whatever the text needs, and the test would prove nothing.
  const auto* editor = Control<QTextEdit>("txtCod");
  EXPECT_FALSE(editor->verticalScrollBar()->isVisible());
  EXPECT_FALSE(editor->horizontalScrollBar()->isVisible());
}

TEST_F(Layout, TheMainWindowShowsBlackWithTheTextInItsColour) {
  const QImage image = Window().grab().toImage();
  EXPECT_EQ(At(image, 0, 0), (Colour{0, 0, 0}));                  // the window's margin
  EXPECT_EQ(At(image, image.width() - 2, 2), (Colour{0, 0, 0}));  // the editor, right of the text
  bool textColour = false;
  // Smoothed glyph edges blend with the black, so one pixel of the exact colour is enough, and
  // finding it stops both loops.
  for (int y = 2; y < 60 && !textColour; ++y) {
    for (int x = 2; x < 200 && !textColour; ++x)
      textColour = At(image, x, y) == Colour{255, 248, 211};
  }
  EXPECT_TRUE(textColour);
}

TEST_F(Layout, TheAboutBoxIsAFixedToolWindowWithoutCloseBox) {
  sample::frmAbout about(&Window());
  EXPECT_EQ(about.objectName(), QStringLiteral("frmAbout"));
  EXPECT_EQ(about.windowTitle(), Q("О программе"));
  EXPECT_EQ(about.size(), Twips(0, 0, 5730, 4380).size());
  EXPECT_EQ(about.parentWidget(), &Window());
  ExpectToolWindow(about, false);
  ExpectCentred(about);
  EXPECT_EQ(Of(about.palette().color(QPalette::Window)), (Colour{0, 0, 0}));
  EXPECT_EQ(Of(about.palette().color(QPalette::WindowText)), (Colour{255, 255, 255}));

  const struct {
    const char* name;
    QRect geometry;
    const char* family;
    double points;
  } labels[] = {
      {"Label1", Twips(1283, 30, 3165, 525), "Arial", 20.25},
      {"Label2", Twips(30, 570, 5655, 3315), "Times New Roman", 11.25},
  };
  // The names serve as object names and as failure messages. Label2 runs from 570 to 3885 twips,
  // pixels 38 to 259, and so ends above the button at 262.
  for (const auto& row : labels) {
    const auto* label = Child<QLabel>(about, row.name);
    ASSERT_TRUE(label) << row.name;
    EXPECT_EQ(label->geometry(), row.geometry) << row.name;
    EXPECT_FALSE(label->autoFillBackground()) << row.name;
    EXPECT_EQ(Of(label->palette().color(QPalette::WindowText)), (Colour{0, 255, 0})) << row.name;
    ExpectFont(label->font(), row.family, row.points, true, Q(row.name));
  }
  const auto* greeting = Child<QLabel>(about, "Label1");
  EXPECT_EQ(greeting->text(), Q("Приветствие"));
  // The mask drops the vertical alignment bits, which would otherwise make the comparison fail.
  EXPECT_EQ(greeting->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const auto* text = Child<QLabel>(about, "Label2");
  EXPECT_TRUE(text->wordWrap());
  EXPECT_TRUE(text->text().contains(QStringLiteral("brisel@example.org")));
  EXPECT_TRUE(text->text().contains(Q("компилятор языка ассемблера")));
  // The wrapped text fits its label.
  EXPECT_LE(text->heightForWidth(text->width()), text->height());

  ExpectButton(about, {"cmdAbout", Twips(1583, 3930, 2565, 375), "OK"});
}

}  // namespace
