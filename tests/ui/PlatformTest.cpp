// The window-system layer: drawing conventions, the kept image, persisted properties, the
// desktop, starting programs and finding a display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <fstream>
#include <set>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Launch.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"
#include "support/TempFolder.h"
#include "ui/UiSupport.h"

namespace {

using platform::ui::Rect;
using testing_support::At;
using testing_support::Colour;
using testing_support::EnvVar;
using Points = std::set<std::pair<int, int>>;

// Image pixels read back from an RGB32 image carry an alpha of 0xFF, so both constants need it for
// comparisons to match.
constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kPaper = 0xFFFFFFFF;

// A new QImage has undefined contents, so it is filled before anything is drawn or compared.
QImage Paper(int w = 12, int h = 12) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kPaper);
  return image;
}

// Collects whatever is no longer white, in any colour. Comparing the whole set with the expected
// one catches stray pixels as well as missing ones.
Points Inked(const QImage& image) {
  Points points;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kPaper) points.insert({x, y});
    }
  }
  return points;
}

// Each case lists the full set of pixels, start included and end left out. A line from a point to
// itself therefore draws nothing.
TEST(DrawLine, LeavesOutTheEndPointInEveryDirection) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  };
  // In the sloped case y grows by 1 over 7 columns: at x = 5 the line has dropped 3/7 and stays in
  // row 2, at x = 6 it has dropped 4/7 and moves to row 3.
  const Case cases[] = {
      {1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}}},
      {4, 1, 1, 1, {{4, 1}, {3, 1}, {2, 1}}},
      {2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}}},
      {2, 4, 2, 1, {{2, 4}, {2, 3}, {2, 2}}},
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
      {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}}},
      {5, 5, 5, 5, {}},
      // A shallow slope drops one pixel halfway across.
      {2, 2, 9, 3, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}}},
  };
  for (const Case& c : cases) {
    QImage image = Paper();
    platform::ui::DrawLine(image, c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(Inked(image), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// Unlike DrawLine, the second corner belongs to the figure. A box from (1, 1) to (4, 3) is 4 wide
// and 3 high, which makes 10 outline pixels; (2, 2) and (3, 2) inside stay paper.
TEST(DrawBox, IsTheOutlineWithBothCorners) {
  const Points expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2},
                           {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
  // The corners are given in both orders and must produce the same outline.
  for (const auto& [from, to] :
       {std::pair{QPoint(1, 1), QPoint(4, 3)}, std::pair{QPoint(4, 3), QPoint(1, 1)}}) {
    QImage image = Paper();
    platform::ui::DrawBox(image, from.x(), from.y(), to.x(), to.y(), kInk);
    EXPECT_EQ(Inked(image), expected);
  }
}

TEST(DrawFocusRect, InvertsEveryOtherPixelOfTheOutlineAndTwiceRestores) {
  QImage image = Paper();
  const Rect rect{2, 3, 8, 7};  // right and bottom exclusive: columns 2..7, rows 3..6
  platform::ui::DrawFocusRect(image, rect);
  Points expected;
  for (int y = 3; y <= 6; ++y) {
    for (int x = 2; x <= 7; ++x) {
      const bool edge = x == 2 || x == 7 || y == 3 || y == 6;
      // Dots lie where x + y is even. The corner (2, 3) has the sum 5 and stays white, while its
      // neighbour (3, 3) has 6 and is inverted.
      if (edge && (x + y) % 2 == 0) expected.insert({x, y});
    }
  }
  EXPECT_EQ(Inked(image), expected);
  EXPECT_EQ(image.pixel(3, 3), 0xFF000000u);  // white inverted
  // Inverting the same dots again brings the old pixels back, so the rectangle can be removed
  // without a copy of what lay beneath it.
  platform::ui::DrawFocusRect(image, rect);
  EXPECT_TRUE(Inked(image).empty());
}

// The bag stores only values that differ from the default handed to Write, and Read returns its
// own default argument for a name that is not stored. Both sides must therefore name the same
// default for a value to survive.
TEST(PropertyBag, ReadsDefaultsAndLeavesThemOutWhenWriting) {
  platform::ui::PropertyBag bag;
  EXPECT_EQ(bag.Read(QStringLiteral("Max"), 100), 100);
  bag.Write(QStringLiteral("Max"), 100, 100);
  EXPECT_FALSE(bag.Contains(QStringLiteral("Max")));
  bag.Write(QStringLiteral("Max"), 4, 100);
  bag.Write(QStringLiteral("Caption"), QStringLiteral("Запуск"), QStringLiteral("Надпись"));
  bag.Write(QStringLiteral("Enabled"), false, true);
  EXPECT_EQ(bag.Size(), 3u);
  EXPECT_EQ(bag.Read(QStringLiteral("Max"), 100), 4);
  // Read gets a different default than Write did, which shows that the stored value wins over it.
  EXPECT_EQ(bag.Read(QStringLiteral("Caption"), QString()), QStringLiteral("Запуск"));
  EXPECT_FALSE(bag.Read(QStringLiteral("Enabled"), true));
  // Writing the default again takes the stored value away.
  bag.Write(QStringLiteral("Max"), 100, 100);
  EXPECT_FALSE(bag.Contains(QStringLiteral("Max")));
}

// The surface takes its size from the host widget, here 20 by 10. Lines and boxes without a colour
// argument use the fore colour, and Clear uses the back colour.
TEST(Surface, ClearLinesAndBoxesUseItsColours) {
  QWidget host;
  host.resize(20, 10);
  platform::ui::Surface s(&host);
  EXPECT_EQ(s.ScaleWidth(), 20);
  EXPECT_EQ(s.ScaleHeight(), 10);
  EXPECT_EQ(s.Image().size(), QSize(20, 10));

  // The defaults are the system's button face and button text.
  s.Clear();
  const QColor face = QApplication::palette().color(QPalette::Button);
  // The last pixel, (19, 9), shows that Clear reaches the far corner.
  EXPECT_EQ(At(s.Image(), 19, 9), (Colour{face.red(), face.green(), face.blue()}));
  s.Line(0, 0, 5, 0);
  const QColor text = QApplication::palette().color(QPalette::ButtonText);
  // The line stops before (5, 0), so x = 4 is its last pixel.
  EXPECT_EQ(At(s.Image(), 4, 0), (Colour{text.red(), text.green(), text.blue()}));

  s.SetBackColor(platform::ui::Rgb(10, 20, 30));
  s.SetForeColor(platform::ui::Rgb(200, 0, 0));
  s.Clear();
  s.Box(2, 2, 5, 5);
  s.Line(0, 9, 3, 9, platform::ui::Rgb(0, 0, 255));
  const QImage& image = s.Image();
  EXPECT_EQ(At(image, 5, 5), (Colour{200, 0, 0}));
  // The inside of the box is not filled and keeps the back colour.
  EXPECT_EQ(At(image, 3, 3), (Colour{10, 20, 30}));
  EXPECT_EQ(At(image, 2, 9), (Colour{0, 0, 255}));
  EXPECT_EQ(At(image, 3, 9), (Colour{10, 20, 30}));
}

// After growing, the old pixels stay at the top left and the new area has the back colour.
TEST(Surface, KeepsItsDrawingAcrossAResize) {
  QWidget host;
  host.resize(10, 10);
  platform::ui::Surface s(&host);
  s.SetBackColor(platform::ui::Rgb(1, 1, 1));
  s.Clear();
  s.Line(0, 0, 1, 0, platform::ui::Rgb(9, 9, 9));
  // The host is never shown, so Qt holds its resize event back. The new size must show through
  // Image() all the same.
  host.resize(30, 20);
  EXPECT_EQ(s.Image().size(), QSize(30, 20));
  EXPECT_EQ(At(s.Image(), 0, 0), (Colour{9, 9, 9}));
  EXPECT_EQ(At(s.Image(), 29, 19), (Colour{1, 1, 1}));
}

TEST(Surface, TextHasATransparentBackgroundAndAMeasuredSize) {
  QWidget host;
  host.resize(200, 40);
  platform::ui::Surface s(&host);
  s.SetBackColor(platform::ui::Rgb(255, 255, 255));
  s.SetForeColor(platform::ui::Rgb(0, 0, 0));
  s.Clear();
  s.Line(0, 20, 200, 20, platform::ui::Rgb(0, 255, 0));
  const QString text = QStringLiteral("Закрыть");
  // The whole word must measure wider than its first letter alone, which holds for whatever font
  // is installed.
  EXPECT_GT(s.TextWidth(text), s.TextWidth(QStringLiteral("З")));
  EXPECT_GT(s.TextHeight(text), 0);
  // The position is fractional on purpose; the checks below stay clear of the pixels where
  // rounding would matter.
  s.DrawText(10.4, 12.6, text);
  const QImage& image = s.Image();
  int ink = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const Colour c = At(image, x, y);
      // Only dark pixels count as ink. The paper and the green line both have a green value of
      // 255, so neither is counted.
      if (c.r < 128 && c.g < 128) ++ink;
    }
  }
  EXPECT_GT(ink, 0);
  // Outside the glyphs, what was there stays: the line across and the paper.
  EXPECT_EQ(At(image, 5, 20), (Colour{0, 255, 0}));
  EXPECT_EQ(At(image, 199, 20), (Colour{0, 255, 0}));
  EXPECT_EQ(At(image, 9, 5), (Colour{255, 255, 255}));
}

TEST(Desktop, CursorAndTheWidgetUnderIt) {
  QWidget window;
  window.resize(50, 40);
  ASSERT_TRUE(testing_support::ShowActive(window));
  // The child is created after its window is shown, so it stays hidden until its own show(), and a
  // hidden widget cannot be found under a point.
  QWidget* child = new QWidget(&window);
  child->setGeometry(10, 10, 20, 20);
  child->show();
  // The child covers 10 to 29 in both directions, so (15, 15) hits it while (2, 2) below hits only
  // the window. The conversion to screen coordinates comes after showing, when the window has its
  // place.
  const QPoint inside = window.mapToGlobal(QPoint(15, 15));
  QCursor::setPos(inside);
  EXPECT_EQ(platform::ui::CursorPosition(), inside);
  EXPECT_EQ(platform::ui::WidgetAt(inside), child);
  EXPECT_EQ(platform::ui::WidgetAt(window.mapToGlobal(QPoint(2, 2))), &window);
  EXPECT_EQ(platform::ui::WidgetAt(testing_support::Nowhere()), nullptr);
}

TEST(Desktop, RunPendingMessagesRunsWhatWasQueued) {
  QObject target;
  bool ran = false;
  // A queued call is posted as an event even within the same thread, so the lambda cannot run
  // before events are processed. The check before RunPendingMessages confirms that.
  QMetaObject::invokeMethod(
      &target, [&] { ran = true; }, Qt::QueuedConnection);
  EXPECT_FALSE(ran);
  platform::ui::RunPendingMessages();
  EXPECT_TRUE(ran);
}

// Writes an executable shell script.
void Script(const std::string& path, const std::string& body) {
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is made executable and started.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

std::string WaitForFile(const std::string& path) {
  // The started program runs on its own, so its log is polled for. Each poll makes a new QFileInfo
  // because an existing one may keep a cached size. On a timeout the expectation fails, but the
  // function still returns what it can read.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(QString::fromStdString(path)).size() > 0; }));
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Within these tests the bare name StartProgram means this fixture, so the function under test is
// called with its full namespace.
class StartProgram : public ::testing::Test {
 protected:
  testing_support::TempFolder folder;
  // Records the number of its arguments and each on a line of its own.
  std::string Recorder(const std::string& log) {
    // "$@" in quotes keeps an argument with spaces in one piece, and the single quotes let the log
    // path contain spaces. A call without arguments logs just "0".
    return "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + log + "'\n";
  }
};

TEST_F(StartProgram, RunsANativeExecutableDirectly) {
  const std::string program = folder.File("a program");
  Script(program, Recorder(folder.File("log")));
  EXPECT_EQ(platform::ui::StartProgram(QString::fromStdString(program)),
            platform::ui::StartResult::Started);
  EXPECT_EQ(WaitForFile(folder.File("log")), "0\n");
}

// The file name holds a space, a quote, a dollar sign and a semicolon. Had the path gone through a
// shell unquoted, it would be split or expanded, and the log would not show one argument equal to
// the path. The upper-case extension must count as well.
TEST_F(StartProgram, RunsADosProgramInDosboxWithThePathAsOneArgument) {
  std::filesystem::create_directory(folder.File("bin dir"));
  Script(folder.File("bin dir/dosbox"), Recorder(folder.File("log")));
  const EnvVar path("PATH", folder.File("bin dir") + ":/usr/bin:/bin");
  const std::string program = folder.File("it's a $HOME;program.COM");
  folder.Write("it's a $HOME;program.COM", "\xC3");
  EXPECT_EQ(platform::ui::StartProgram(QString::fromStdString(program)),
            platform::ui::StartResult::Started);
  EXPECT_EQ(WaitForFile(folder.File("log")), "1\n" + program + "\n");
}

TEST_F(StartProgram, ReportsWhatCannotBeStarted) {
  folder.Write("hello.com", "\xC3");
  folder.Write("data.bin", "x");
  const EnvVar path("PATH", folder.Path());  // no dosbox here
  struct Case {
    std::string name;
    platform::ui::StartResult expected;
  };
  // For missing.com no dosbox can be found either, yet the answer is NotFound: a missing file is
  // reported ahead of a missing dosbox.
  const Case cases[] = {
      {"missing.com", platform::ui::StartResult::NotFound},
      {"", platform::ui::StartResult::NotFound},
      {"hello.com", platform::ui::StartResult::NoDosbox},
      {"data.bin", platform::ui::StartResult::CannotStart},
  };
  for (const Case& c : cases) {
    // An empty name is passed as an empty path; joining it to the folder would name the folder
    // itself.
    const QString file = c.name.empty() ? QString() : QString::fromStdString(folder.File(c.name));
    EXPECT_EQ(platform::ui::StartProgram(file), c.expected) << c.name;
  }
}

// The requested family stays first in the list even when another font is used, and the fractional
// point size is kept.
TEST(NamedFont, AsksForTheFamilyOrAStandInOfAboutItsWidths) {
  const QFont arial = platform::ui::NamedFont(QStringLiteral("Arial"), 14.25);
  EXPECT_EQ(arial.families().value(0), QStringLiteral("Arial"));
  EXPECT_DOUBLE_EQ(arial.pointSizeF(), 14.25);
  EXPECT_EQ(arial.stretch(), QFont::AnyStretch);

  const QFont tahoma = platform::ui::NamedFont(QStringLiteral("Tahoma"), 9.75);
  EXPECT_EQ(tahoma.families().value(0), QStringLiteral("Tahoma"));
  EXPECT_DOUBLE_EQ(tahoma.pointSizeF(), 9.75);
  // What the font resolves to depends on the machine. The checks above hold everywhere; those
  // below run only where the substitution can be seen.
  if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ||
      !QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))) {
    GTEST_SKIP() << "the stand-in only shows where Tahoma is missing and Liberation Sans is there";
  }
  EXPECT_EQ(QFontInfo(tahoma).family(), QStringLiteral("Liberation Sans"));
  // Stretch is a percentage, so the substitute is drawn at 96 % of its normal width.
  EXPECT_EQ(tahoma.stretch(), 96);
}

// With the display variables unset, xcb has nothing to connect to. In a list separated by
// semicolons the first entry that can be opened is returned, so "xcb;offscreen" gives "offscreen",
// and options after a colon are kept.
TEST(OpenablePlatform, NamesOnlyAPlatformThatCanBeOpened) {
  const EnvVar display("DISPLAY", std::nullopt);
  const EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  const EnvVar session("XDG_SESSION_TYPE", std::nullopt);
  struct Case {
    std::optional<std::string> platform;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"offscreen", "offscreen"},
      {"offscreen:size=640x480", "offscreen:size=640x480"},
      {"xcb", std::nullopt},
      {"xcb;offscreen", "offscreen"},
      {"no-such-platform", std::nullopt},
      {"eglfs", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const EnvVar chosen("QT_QPA_PLATFORM", c.platform);
    EXPECT_EQ(platform::ui::OpenablePlatform(), c.expected) << c.platform.value_or("(unset)");
  }
}

// Qt allows one application object per process, so an existing one has to be handed back instead
// of creating a second.
TEST(EnsureApplication, UsesTheCallersApplication) {
  EXPECT_EQ(platform::ui::EnsureApplication(), qApp);
}

}  // namespace
