// SilverProgress: trough and blocks of the progress window's 323 x 21 bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include "library/ui/SilverProgress.h"
#include "library/ui/modVis.h"
#include "platform/ui/Surface.h"
#include "ui/UiSupport.h"

namespace {

using brisel::BlendColors;
using brisel::SilverProgress;
using platform::ui::Rgb;
using testing_support::At;
using testing_support::Colour;
using testing_support::FromValue;

constexpr int W = 323;
constexpr int H = 21;
// The outline is the inner box, on row 1 and column 1; the dark blue frame lies one pixel further
// out.
constexpr Colour kOutline{127, 153, 204};
constexpr Colour kDarkBlue{11, 60, 157};

// Looked up on each call because the palette belongs to the running QApplication, and one test in
// this file replaces it for a while.
Colour ButtonFace() {
  const QColor c = QApplication::palette().color(QPalette::Button);
  return {c.red(), c.green(), c.blue()};
}

Colour Trough(int i) {
  return FromValue(BlendColors(Rgb(197, 211, 237), 16777215, brisel::GradientWeight(i, H)));
}

// The weight is the share, out of 256, of the first colour. Row 3 gives index 1 and weight 12, so
// red is 128 - 128 * 12 / 256 = 122; by row 17 the weight is 183 and red has dropped to 36.
Colour Block(int y) {
  return FromValue(BlendColors(8388608, 16744576, brisel::GradientWeight(y - 2, H)));
}

// Each test gets a fresh window and bar. The window owns the bar as its Qt parent, so the fixture
// must not delete it. Tests set Max and Value, then read pixels straight from the bar's canvas.
class ProgressBar : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = new SilverProgress(&window);
    // An empty bag makes the bar take its default properties, as a newly loaded control would.
    bar->ReadProperties(platform::ui::PropertyBag());
    bar->setGeometry(7, 10, W, H);
    window.resize(337, 60);
    // Qt can hold back a hidden widget's resize event until it is shown, so showing comes last,
    // once both sizes are set.
    window.show();
  }
  // This refers to the live canvas; a test that compares two states has to copy the image first.
  const QImage& Face() const { return bar->Canvas().Image(); }
  // The columns of row y that show a block.
  std::vector<int> BlockColumns(int y) const {
    std::vector<int> columns;
    // Stops at column 318, the last one the trough paints. Blocks that run on beneath the box are
    // therefore not reported.
    for (int x = 2; x <= W - 5; ++x) {
      if (At(Face(), x, y) == Block(y)) columns.push_back(x);
    }
    return columns;
  }

  QWidget window;
  SilverProgress* bar = nullptr;
};

TEST_F(ProgressBar, BlockColoursRunFromLightAtTheTopTowardsDark) {
  bar->SetMax(4);
  bar->SetValue(1);
  // Rows 3 to 17 with the weights 12 to 183.
  EXPECT_EQ(At(Face(), 3, 3), (Colour{122, 122, 249}));
  EXPECT_EQ(At(Face(), 14, 17), (Colour{36, 36, 164}));
  EXPECT_EQ(brisel::GradientWeight(1, H), 12);
  EXPECT_EQ(brisel::GradientWeight(15, H), 183);
  for (int y = 3; y <= 17; ++y) EXPECT_EQ(At(Face(), 3, y), Block(y)) << y;
  EXPECT_NE(At(Face(), 3, 2), Block(2));
  EXPECT_NE(At(Face(), 3, 18), Block(18));
}

TEST_F(ProgressBar, BlocksForValueOneToFour) {
  struct Case {
    int value;
    int blocks;
    int lastColumn;
  };
  // These figures fit an extent of 323 * Value / (Max + 1) with a block at every 13th pixel below
  // it. Value 1 of 4 gives 64.6, so blocks start at offsets 0, 13, 26, 39 and 52: five of them.
  const Case cases[] = {{1, 5, 66}, {2, 10, 131}, {3, 15, 196}, {4, 20, 261}};
  for (const Case& c : cases) {
    bar->SetMax(4);
    bar->SetValue(c.value);
    std::vector<int> expected;
    for (int b = 0; b < c.blocks; ++b) {
      for (int x = 13 * b + 3; x <= 13 * b + 14; ++x) expected.push_back(x);
    }
    // Checks the table against the formula before any pixel is compared: 13 * 4 + 14 = 66 for five
    // blocks.
    ASSERT_EQ(expected.back(), c.lastColumn);
    for (const int y : {3, 10, 17}) {
      EXPECT_EQ(BlockColumns(y), expected) << "Value " << c.value << " row " << y;
    }
    // Between the blocks and after the last one, the trough shows (left half of row 10: i = 9).
    EXPECT_EQ(At(Face(), 15, 10), Trough(9)) << c.value;
  }
}

TEST_F(ProgressBar, TroughDropsOnePixelHalfwayAcross) {
  bar->SetValue(0);
  const QImage& f = Face();
  for (const int y : {3, 10, 17}) {
    EXPECT_EQ(At(f, 2, y), Trough(y - 1)) << y;
    EXPECT_EQ(At(f, 160, y), Trough(y - 1)) << y;
    // From column 161 (323 / 2) on, the same gradient sits one row lower, so row 10 shows index 9
    // on the left and 8 on the right.
    EXPECT_EQ(At(f, 161, y), Trough(y - 2)) << y;
    EXPECT_EQ(At(f, W - 5, y), Trough(y - 2)) << y;
  }
  // The right half of row 2 is never painted; neither is column W - 4.
  EXPECT_EQ(At(f, 100, 2), Trough(1));
  EXPECT_EQ(At(f, 200, 2), ButtonFace());
  for (int y = 2; y <= H - 3; ++y) EXPECT_EQ(At(f, W - 4, y), ButtonFace()) << y;
  EXPECT_TRUE(BlockColumns(10).empty());
}

TEST_F(ProgressBar, BoxFrameAndBackground) {
  bar->SetMax(4);
  bar->SetValue(2);
  const QImage& f = Face();
  for (const QPoint p : {QPoint(1, 1), QPoint(W - 3, 1), QPoint(1, H - 2), QPoint(W - 3, H - 2),
                         QPoint(150, 1), QPoint(150, H - 2), QPoint(1, 10), QPoint(W - 3, 10)}) {
    EXPECT_EQ(At(f, p.x(), p.y()), kOutline) << p.x() << "," << p.y();
  }
  for (const QPoint p : {QPoint(0, 1), QPoint(0, H - 2), QPoint(1, 0), QPoint(W - 3, H - 1),
                         QPoint(W - 2, 1), QPoint(W - 2, H - 2)}) {
    EXPECT_EQ(At(f, p.x(), p.y()), kDarkBlue) << p.x() << "," << p.y();
  }
  // The frame leaves its four corner pixels unpainted, and it ends at W - 2, so column W - 1 stays
  // background.
  for (const QPoint p : {QPoint(0, 0), QPoint(0, H - 1), QPoint(W - 2, 0), QPoint(W - 2, H - 1),
                         QPoint(W - 1, 5), QPoint(W - 1, 0)}) {
    EXPECT_EQ(At(f, p.x(), p.y()), ButtonFace()) << p.x() << "," << p.y();
  }
}

TEST_F(ProgressBar, NoBlockForZeroOrNegativeValues) {
  bar->SetMax(4);
  for (const int value : {0, -1, -100}) {
    bar->SetValue(value);
    EXPECT_TRUE(BlockColumns(10).empty()) << value;
  }
}

TEST_F(ProgressBar, ValueAboveMaxRunsPastTheTroughUnderTheBoxAndFrame) {
  bar->SetMax(4);
  // The frame columns checked below fall inside this last block, so they prove that box and frame
  // are drawn after the blocks.
  bar->SetValue(5);  // extent 323: blocks up to x = 312, the last one from column 315 on
  EXPECT_EQ(At(Face(), 318, 10), Block(10));
  EXPECT_EQ(At(Face(), W - 4, 10), Block(10));
  EXPECT_EQ(At(Face(), W - 3, 10), kOutline);
  EXPECT_EQ(At(Face(), W - 2, 10), kDarkBlue);
}

TEST_F(ProgressBar, MaxAloneChangesNothingUntilTheNextRedraw) {
  bar->SetMax(4);
  bar->SetValue(1);
  // A copy, since comparing the canvas reference with itself would pass whatever SetMax did.
  const QImage before = Face();
  QSignalSpy changes(bar, &SilverProgress::PropertyChanged);
  bar->SetMax(1);
  EXPECT_EQ(Face(), before);
  EXPECT_EQ(bar->Max(), 1);
  // The value is already 1, yet assigning it again redraws with the new Max and sends a second
  // notification.
  bar->SetValue(1);  // extent 161.5: 13 blocks
  EXPECT_EQ(BlockColumns(10).back(), 13 * 12 + 14);
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(changes[0][0].toString(), QStringLiteral("Max"));
  EXPECT_EQ(changes[1][0].toString(), QStringLiteral("Value"));
}

TEST_F(ProgressBar, OddMaxAndTinyHeightsStillFinish) {
  // With Max at -1 the divisor Max + 1 is zero; the bar has to come out without blocks.
  bar->SetMax(-1);
  bar->SetValue(3);
  EXPECT_TRUE(BlockColumns(10).empty());
  bar->SetMax(0);
  bar->SetValue(2147483647);  // a huge extent: blocks stop at the edge
  EXPECT_EQ(At(Face(), 100, 10), Block(10));
  bar->resize(W, 8);
  bar->resize(W, 3);
  EXPECT_EQ(bar->Canvas().Image().height(), 3);
}

TEST(SilverProgress, FrameStartsInTheSystemsButtonTextColour) {
  const QPalette saved = QApplication::palette();
  QPalette changed = saved;
  changed.setColor(QPalette::ButtonText, QColor(1, 2, 3));
  // Must be set before the bar is constructed, because the first drawing takes its frame colour
  // from the palette.
  QApplication::setPalette(changed);
  QWidget window;
  SilverProgress bar(&window);  // drawn once on creation
  EXPECT_EQ(At(bar.Canvas().Image(), 0, 5), (Colour{1, 2, 3}));
  bar.InitProperties();
  EXPECT_EQ(At(bar.Canvas().Image(), 0, 5), kDarkBlue);
  // The palette is shared by the whole application, so later tests would otherwise see the changed
  // text colour.
  QApplication::setPalette(saved);
}

TEST(SilverProgress, PersistedPropertiesLeaveOutDefaults) {
  SilverProgress bar;
  EXPECT_EQ(bar.Value(), 0);
  EXPECT_EQ(bar.Max(), 0);
  bar.InitProperties();
  EXPECT_EQ(bar.Max(), 100);
  platform::ui::PropertyBag bag;
  bar.WriteProperties(bag);
  // Value 0 and Max 100 equal the defaults, so nothing is written; changing both below yields
  // exactly two entries.
  EXPECT_EQ(bag.Size(), 0u);
  bar.SetMax(4);
  bar.SetValue(3);
  bar.WriteProperties(bag);
  EXPECT_EQ(bag.Size(), 2u);
  SilverProgress loaded;
  loaded.resize(W, H);
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.Value(), 3);
  EXPECT_EQ(loaded.Max(), 4);
}

}  // namespace
