// SilverButton: its face pixel for pixel, its looks, and its event table driven with real mouse and
// focus events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include "library/ui/SilverButton.h"
#include "library/ui/modVis.h"
#include "platform/ui/Surface.h"
#include "ui/UiSupport.h"

namespace {

using brisel::BlendColors;
using brisel::SilverButton;
using platform::ui::Rgb;
using testing_support::At;
using testing_support::Colour;
using testing_support::FromValue;

// The checks below derive their columns and rows from these: columns 0 and W - 2 are the frame, 1
// and W - 3 the outline, 2 to 17 the strip, 18 the separator, 19 to W - 4 the body, and W - 1 is
// background.
constexpr int W = 119;
constexpr int H = 25;
constexpr Colour kOutline{127, 153, 204};
constexpr Colour kDarkBlue{11, 60, 157};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kDarkGrey{64, 64, 64};

// A top-level window holding one 119 x 25 button without a caption, so that no pixel of the face
// depends on the font.
class SilverButtonFace : public ::testing::Test {
 protected:
  // Brings each test to the same start: the cursor is away before the window appears, the focus is
  // on the other widget, and the hover watch has stopped. Only then is the face sure to be at rest
  // without a focus rectangle.
  void SetUp() override {
    QCursor::setPos(testing_support::Nowhere());
    window.resize(200, 60);
    button = new SilverButton(&window);
    button->InitProperties();
    button->SetCaption(QString());
    button->setGeometry(20, 20, W, H);
    other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(150, 50, 10, 10);
    ASSERT_TRUE(testing_support::ShowActive(window));
    other->setFocus();
    ASSERT_TRUE(testing_support::HoverWatchStops(*button));
  }
  // Refers to the button's own image. A test that compares before and after copies it into a
  // QImage first, since a copy keeps its pixels when the button draws again.
  const QImage& Face() const { return button->Canvas().Image(); }
  QPoint Inside() const { return {60, 12}; }
  // In the button's coordinates this is (139, 40), beyond its right and its bottom edge.
  QPoint Outside() const { return {W + 20, 40}; }

  // Owns both child widgets through Qt's parent link, so the fixture has nothing to delete.
  QWidget window;
  SilverButton* button = nullptr;
  QWidget* other = nullptr;
};

// The gradient colour of row y, from 2 downwards, with bottom and top colours.
Colour RowColour(std::int32_t first, std::int32_t second, int y) {
  // The weight is the share of the first colour. In row 2 it is 10, so the strip's red is 122,
  // close to the second colour's 127; in row 22 it is 215 and red falls to 29, close to the first
  // colour's 11.
  return FromValue(BlendColors(first, second, brisel::GradientWeight(y - 1, H)));
}

TEST_F(SilverButtonFace, FocusRectOfTheResultWindowsSize) {
  // Right and bottom are exclusive: the dots end at column 113 and row 20.
  EXPECT_EQ(button->FocusRect(), (platform::ui::Rect{22, 4, 114, 21}));
}

TEST_F(SilverButtonFace, RestingFaceColumnByColumn) {
  const QImage& f = Face();
  // Strip rows 2..22 have the weights 10..215: light blue at the top, dark blue at the bottom.
  EXPECT_EQ(At(f, 2, 2), (Colour{122, 149, 202}));
  EXPECT_EQ(At(f, 17, 22), (Colour{29, 75, 164}));
  EXPECT_EQ(brisel::GradientWeight(1, H), 10);
  EXPECT_EQ(brisel::GradientWeight(21, H), 215);
  // Rows 2 to 22 hold the gradients; rows 1 and 23 are outline, rows 0 and 24 frame.
  for (int y = 2; y <= H - 3; ++y) {
    for (const int x : {2, 10, 17}) {
      EXPECT_EQ(At(f, x, y), RowColour(Rgb(11, 60, 157), Rgb(127, 153, 204), y)) << x << "," << y;
    }
    EXPECT_EQ(At(f, 18, y), kOutline) << "separator " << y;
    for (const int x : {19, 60, W - 4}) {
      EXPECT_EQ(At(f, x, y), RowColour(Rgb(197, 211, 237), 16777215, y)) << x << "," << y;
    }
    EXPECT_EQ(At(f, 1, y), kOutline);
    EXPECT_EQ(At(f, W - 3, y), kOutline);
  }
  for (const int x : {1, 2, 18, 60, W - 3}) {
    EXPECT_EQ(At(f, x, 1), kOutline) << x;
    EXPECT_EQ(At(f, x, H - 2), kOutline) << x;
  }
  // The frame, in the caption colour of the redraw before; corners and the last column keep the
  // background.
  for (int y = 1; y <= H - 2; ++y) {
    EXPECT_EQ(At(f, 0, y), kDarkBlue);
    EXPECT_EQ(At(f, W - 2, y), kDarkBlue);
    EXPECT_EQ(At(f, W - 1, y), kWhite);
  }
  // The top and bottom frame lines run from column 1 to W - 3, which leaves the four corner pixels
  // to the background.
  for (int x = 1; x <= W - 3; ++x) {
    EXPECT_EQ(At(f, x, 0), kDarkBlue);
    EXPECT_EQ(At(f, x, H - 1), kDarkBlue);
  }
  for (const QPoint corner : {QPoint(0, 0), QPoint(0, H - 1), QPoint(W - 2, 0),
                              QPoint(W - 2, H - 1), QPoint(W - 1, 0), QPoint(W - 1, H - 1)}) {
    EXPECT_EQ(At(f, corner.x(), corner.y()), kWhite) << corner.x() << "," << corner.y();
  }
}

// In each pair the first colour dominates at the bottom and the second at the top, in the argument
// order of RowColour.
struct Look {
  const char* name;
  std::int32_t stripFirst, stripSecond, bodyFirst, bodySecond;
  Colour outline;
};

// The sampled points avoid the focus rectangle, whose edges are rows 4 and 20 and columns 22 and
// 113, so a look can be checked with or without focus. The frame is left out because its colour
// depends on the redraw before.
void ExpectLook(const QImage& f, const Look& look) {
  for (const int y : {2, 12, H - 3}) {
    EXPECT_EQ(At(f, 9, y), RowColour(look.stripFirst, look.stripSecond, y)) << look.name << y;
    EXPECT_EQ(At(f, 40, y), RowColour(look.bodyFirst, look.bodySecond, y)) << look.name << y;
    EXPECT_EQ(At(f, 18, y), look.outline) << look.name;
  }
  EXPECT_EQ(At(f, 1, 1), look.outline) << look.name;
  EXPECT_EQ(At(f, W - 3, H - 2), look.outline) << look.name;
}

const Look kResting{"resting",          Rgb(11, 60, 157), Rgb(127, 153, 204),
                    Rgb(197, 211, 237), 16777215,         kOutline};
// Only the strip differs from the resting look; the body is the same.
const Look kHover{"hover",  Rgb(255, 111, 1), Rgb(255, 248, 211), Rgb(197, 211, 237),
                  16777215, kOutline};
// The hover strip and the resting body, each with its two colours swapped, so the gradients run
// the other way.
const Look kPressed{"pressed", Rgb(255, 248, 211), Rgb(255, 111, 1),
                    16777215,  Rgb(197, 211, 237), kOutline};
const Look kDisabled{"disabled", 4210752, 12632256, 8421504, 14737632, kDarkGrey};

// The focus rectangle is there exactly when the face differs from its unfocused self at the dots.
bool HasFocusDots(const QImage& f) {
  // (22, 4) and (24, 4) are dots of the rectangle's top edge; (23, 4) is not.
  const Colour above = At(f, 23, 4);
  const Colour dot = At(f, 22, 4);
  // Both pixels are in row 4 and so share one gradient colour. The neighbour at column 23 thus
  // tells what column 22 looked like before it was inverted.
  return dot == Colour{255 - above.r, 255 - above.g, 255 - above.b};
}

TEST_F(SilverButtonFace, MouseMovePaintsTheHoverLookAndLeavingPaintsRest) {
  QTest::mouseMove(button, Inside());
  ExpectLook(Face(), kHover);
  // Only the cursor is moved away here; it is the hover watch that finds it gone, paints the
  // resting look and stops.
  QCursor::setPos(testing_support::Nowhere());
  ASSERT_TRUE(testing_support::HoverWatchStops(*button));
  ExpectLook(Face(), kResting);
}

TEST_F(SilverButtonFace, TheHoverWatchLeavesTheHoverLookWhileTheCursorStaysOver) {
  QTest::mouseMove(button, Inside());
  auto* timer = button->findChild<QTimer*>(QStringLiteral("Timer1"));
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->interval(), 1);
  EXPECT_TRUE(timer->isActive());
  // Several ticks must pass with the cursor over the button without repainting it or ending the
  // watch.
  ASSERT_TRUE(testing_support::TicksRun(*button, 5));
  EXPECT_TRUE(timer->isActive());
  ExpectLook(Face(), kHover);
}

// The press changes the look and takes the focus; the click comes with the release inside the
// button.
TEST_F(SilverButtonFace, PressReleaseClickAndTheLooksBetween) {
  QSignalSpy clicks(button, &SilverButton::Click);
  QTest::mouseMove(button, Inside());
  QTest::mousePress(button, Qt::LeftButton, {}, Inside());
  ExpectLook(Face(), kPressed);
  EXPECT_TRUE(HasFocusDots(Face()));
  EXPECT_TRUE(button->hasFocus());
  QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
  EXPECT_EQ(clicks.count(), 1);
  // The pressed colouring stays until the mouse moves.
  ASSERT_TRUE(testing_support::TicksRun(*button, 3));
  ExpectLook(Face(), kPressed);
  QTest::mouseMove(button, Inside() + QPoint(3, 0));
  ExpectLook(Face(), kHover);
  EXPECT_TRUE(HasFocusDots(Face()));
}

// Where the button is released decides about the click: outside, none is sent. After the release
// the watch acts again, finds the cursor away and paints rest.
TEST_F(SilverButtonFace, HeldAndDraggedOffKeepsThePressedLookAndDoesNotClick) {
  QSignalSpy clicks(button, &SilverButton::Click);
  QTest::mouseMove(button, Inside());
  QTest::mousePress(button, Qt::LeftButton, {}, Inside());
  QCursor::setPos(testing_support::Nowhere());
  QTest::mouseMove(button, Outside());  // a held button's moves still reach the control
  ExpectLook(Face(), kPressed);
  ASSERT_TRUE(testing_support::TicksRun(*button, 3));
  ExpectLook(Face(), kPressed);  // the watch does nothing while pressed
  QTest::mouseRelease(button, Qt::LeftButton, {}, Outside());
  EXPECT_EQ(clicks.count(), 0);
  ASSERT_TRUE(testing_support::HoverWatchStops(*button));
  ExpectLook(Face(), kResting);
}

// The right button gives the pressed look like the left one but sends no click. The left click
// afterwards brings the count from 0 to 1.
TEST_F(SilverButtonFace, OnlyTheLeftButtonClicks) {
  QSignalSpy clicks(button, &SilverButton::Click);
  QTest::mouseMove(button, Inside());
  QTest::mousePress(button, Qt::RightButton, {}, Inside());
  ExpectLook(Face(), kPressed);
  QTest::mouseRelease(button, Qt::RightButton, {}, Inside());
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SilverButtonFace, FocusDrawsTheFocusRectAndLosingItPaintsRest) {
  // A copy, not a reference, because the next line redraws the face.
  const QImage unfocused = Face();
  button->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(button->hasFocus());
  const QImage focused = Face();
  // Exactly the dots of (22, 4, 114, 21) differ, each inverted.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // The second half of the condition keeps the lines within the rectangle; without it, row 4
      // would count as edge across the whole width.
      const bool edge =
          (x == 22 || x == 113 || y == 4 || y == 20) && x >= 22 && x <= 113 && y >= 4 && y <= 20;
      const Colour a = At(unfocused, x, y);
      const Colour expected =
          edge && (x + y) % 2 == 0 ? Colour{255 - a.r, 255 - a.g, 255 - a.b} : a;
      // Stops at the first wrong pixel instead of reporting up to 119 * 25 = 2975 of them.
      ASSERT_EQ(At(focused, x, y), expected) << x << "," << y;
    }
  }
  // Losing the focus paints rest, even with the cursor over the control.
  QTest::mouseMove(button, Inside());
  ExpectLook(Face(), kHover);
  other->setFocus(Qt::TabFocusReason);
  ExpectLook(Face(), kResting);
  EXPECT_FALSE(HasFocusDots(Face()));
}

TEST_F(SilverButtonFace, DisabledTakesNoInputAndShowsGreys) {
  QSignalSpy clicks(button, &SilverButton::Click);
  button->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  ExpectLook(Face(), kDisabled);
  QTest::mouseMove(button, Inside());
  QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
  ExpectLook(Face(), kDisabled);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(button->hasFocus());
  // Enabling paints rest, not hover, until the mouse moves over the button again.
  button->SetEnabled(true);
  ExpectLook(Face(), kResting);
}

// Each redraw draws the frame first and sets its caption colour later, so a change of state
// reaches the frame one redraw late.
TEST_F(SilverButtonFace, FrameTakesTheCaptionColourOfTheRedrawBefore) {
  // Enabled before: dark blue. The disabled redraw still frames in it, then leaves black.
  EXPECT_EQ(At(Face(), 0, 5), kDarkBlue);
  button->SetEnabled(false);
  EXPECT_EQ(At(Face(), 0, 5), kDarkBlue);
  // The caption is already empty; setting it again serves only to force another redraw, which now
  // frames in the black left behind. The same is done below to get back to dark blue.
  button->SetCaption(QString());
  EXPECT_EQ(At(Face(), 0, 5), (Colour{0, 0, 0}));
  EXPECT_EQ(At(Face(), W - 2, 5), (Colour{0, 0, 0}));
  button->SetEnabled(true);
  EXPECT_EQ(At(Face(), 60, 0), (Colour{0, 0, 0}));
  button->SetCaption(QString());
  EXPECT_EQ(At(Face(), 60, H - 1), kDarkBlue);
}

TEST(SilverButton, FirstFrameIsInTheSystemsButtonTextColour) {
  // The palette belongs to the whole application, so it is put back at the end; otherwise later
  // tests would see the changed text colour.
  const QPalette saved = QApplication::palette();
  QPalette changed = saved;
  changed.setColor(QPalette::ButtonText, QColor(1, 2, 3));
  // Set before the button exists, because the first redraw has no earlier caption colour to use
  // and takes the system's.
  QApplication::setPalette(changed);
  QWidget window;
  auto* button = new SilverButton(&window);
  button->setGeometry(0, 0, W, H);
  window.show();  // delivers the first size, and so the first redraw
  EXPECT_EQ(At(button->Canvas().Image(), 0, 5), (Colour{1, 2, 3}));
  EXPECT_EQ(At(button->Canvas().Image(), 5, 0), (Colour{1, 2, 3}));
  QApplication::setPalette(saved);
}

TEST_F(SilverButtonFace, BackColorShowsFromTheNextRedrawAndCaptionRedrawsAtOnce) {
  QSignalSpy changes(button, &SilverButton::PropertyChanged);
  button->SetBackColor(Rgb(211, 205, 197));
  EXPECT_EQ(button->BackColor(), Rgb(211, 205, 197));
  // Column W - 1 is plain background. It is still white here, as setting the back colour alone
  // does not redraw; the caption set next does.
  EXPECT_EQ(At(Face(), W - 1, 5), kWhite);
  button->SetCaption(QStringLiteral("Закрыть"));
  EXPECT_EQ(button->Caption(), QStringLiteral("Закрыть"));
  EXPECT_EQ(At(Face(), W - 1, 5), (Colour{211, 205, 197}));
  // The button is enabled already, yet the change is announced all the same and counts as the
  // third signal.
  button->SetEnabled(true);
  // Stops here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(changes.count(), 3);
  EXPECT_EQ(changes[0][0].toString(), QStringLiteral("BackColor"));
  EXPECT_EQ(changes[1][0].toString(), QStringLiteral("Caption"));
  EXPECT_EQ(changes[2][0].toString(), QStringLiteral("Enabled"));
}

// The caption's pixels: in the caption colour, centred over the part right of the strip.
TEST_F(SilverButtonFace, CaptionIsCentredRightOfTheStripInTheCaptionColour) {
  const QImage plain = Face();
  button->SetCaption(QStringLiteral("Закрыть"));
  const QImage& f = Face();
  // The bounds start inverted. If no pixel differs, left stays 119 and right stays -1, and the
  // ASSERT_LE after the loop fails.
  int left = W, right = -1, top = H, bottom = -1;
  bool captionColour = false;
  for (int y = 2; y <= H - 3; ++y) {
    for (int x = 19; x <= W - 4; ++x) {
      if (At(f, x, y) == At(plain, x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // One pixel of exactly this colour is enough, as smoothed glyph edges are mixed with the
      // gradient.
      captionColour = captionColour || At(f, x, y) == kDarkBlue;
    }
  }
  ASSERT_LE(left, right);
  EXPECT_TRUE(captionColour);
  // The + 1 turns inclusive pixel bounds into the middle of the span: pixels 50 to 86 give 137 / 2
  // = 68.5, which is also the centre (119 + 18) / 2 of the part right of the strip. The vertical
  // check allows more, since letters do not fill their line height evenly.
  EXPECT_NEAR((left + right + 1) / 2.0, (W + 18) / 2.0, 2.0);
  EXPECT_NEAR((top + bottom + 1) / 2.0, H / 2.0, 3.0);
}

TEST(SilverButton, PersistedPropertiesLeaveOutDefaults) {
  QWidget window;
  // Declared after its parent and so destroyed first; it then leaves the window's child list
  // before the window would delete its children.
  SilverButton button(&window);
  button.InitProperties();
  EXPECT_EQ(button.Caption(), QStringLiteral("Надпись"));
  platform::ui::PropertyBag bag;
  button.WriteProperties(bag);
  EXPECT_EQ(bag.Size(), 0u);

  button.SetCaption(QStringLiteral("Запуск"));
  button.SetEnabled(false);
  button.SetBackColor(12963283);
  // The same bag is written a second time, and now all three properties differ from their
  // defaults.
  button.WriteProperties(bag);
  EXPECT_EQ(bag.Size(), 3u);

  SilverButton loaded(&window);
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.Caption(), QStringLiteral("Запуск"));
  EXPECT_FALSE(loaded.Enabled());
  EXPECT_EQ(loaded.BackColor(), 12963283);

  SilverButton fresh(&window);
  // Reading an empty bag gives the defaults without InitProperties having been called.
  fresh.ReadProperties(platform::ui::PropertyBag());
  EXPECT_EQ(fresh.Caption(), QStringLiteral("Надпись"));
  EXPECT_TRUE(fresh.Enabled());
  EXPECT_EQ(fresh.BackColor(), 16777215);
}

// The focus rectangle is worked out on a resize and not in the constructor, so it is all zero
// although the button already has a size.
TEST(SilverButton, DefaultSizeAndAZeroFocusRectBeforeTheFirstResize) {
  SilverButton button;
  EXPECT_EQ(button.size(), QSize(104, 23));
  EXPECT_EQ(button.FocusRect(), platform::ui::Rect{});
}

}  // namespace
