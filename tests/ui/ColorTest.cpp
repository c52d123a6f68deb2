// Colour translation, blending and the window gradient.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "library/ui/modGeneral.h"
#include "library/ui/modVis.h"
#include "platform/ui/Surface.h"
#include "ui/UiSupport.h"

namespace {

using brisel::BlendColors;
using brisel::GradientWeight;
using brisel::TranslateColor;
using testing_support::At;
using testing_support::Colour;
using testing_support::FromValue;

// Red is in the lowest byte, then green, then blue: 12963283 is 0xC5CDD3, so red 211, green 205,
// blue 197. kDark is 0x6E6E68, so 104, 110, 110.
constexpr std::int32_t kLight = 12963283;
constexpr std::int32_t kDark = 7237224;

// A system colour is the top bit with an index in the low bits, so System(15) is 0x8000000F. The
// bits are joined as unsigned because 0x80000000 does not fit a positive int32; the result is
// negative.
std::int32_t System(int index) {
  return static_cast<std::int32_t>(0x80000000u | static_cast<unsigned>(index));
}

Colour PaletteColour(QPalette::ColorGroup group, QPalette::ColorRole role) {
  const QColor c = QApplication::palette().color(group, role);
  return {c.red(), c.green(), c.blue()};
}

TEST(TranslateColor, PlainColoursComeBackUnchanged) {
  for (const std::int32_t plain : {0, 16777215, kLight, kDark, 0x00123456}) {
    EXPECT_EQ(TranslateColor(plain), plain) << plain;
  }
}

// The expected colours are read from the palette at run time, so the test holds under whatever
// style or theme is in force. Only the mapping from index to group and role is fixed; index 17 is
// the one taken from the disabled group.
TEST(TranslateColor, SystemColoursComeFromTheApplicationPalette) {
  struct Case {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  const Case cases[] = {
      {5, QPalette::Active, QPalette::Base},         {8, QPalette::Active, QPalette::Text},
      {13, QPalette::Active, QPalette::Highlight},   {15, QPalette::Active, QPalette::Button},
      {17, QPalette::Disabled, QPalette::Text},      {18, QPalette::Active, QPalette::ButtonText},
      {24, QPalette::Active, QPalette::ToolTipBase},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromValue(TranslateColor(System(c.index))), PaletteColour(c.group, c.role))
        << "index " << c.index;
  }
}

// The change comes after the palette has been read once, so a translation that kept old colours
// would fail here.
TEST(TranslateColor, FollowsAChangedPalette) {
  const QPalette saved = QApplication::palette();
  QPalette changed = saved;
  changed.setColor(QPalette::ButtonText, QColor(1, 2, 3));
  QApplication::setPalette(changed);
  EXPECT_EQ(FromValue(TranslateColor(System(18))), (Colour{1, 2, 3}));
  // The palette belongs to the whole application, so it is put back for the tests that follow. The
  // check above is an EXPECT, which lets a failing run reach this line as well.
  QApplication::setPalette(saved);
}

TEST(TranslateColor, UnknownValuesGiveMinusOne) {
  // Indices past 24 have no colour, and a top byte other than 0 or 0x80 is neither a plain nor a
  // system colour. The last value, -1, has all its bits set.
  const std::int32_t unknown[] = {System(25), System(31), System(255), 0x01000005, -1};
  for (const std::int32_t value : unknown) EXPECT_EQ(TranslateColor(value), -1) << value;
}

// The weight is the share of the first colour in 255ths, rounded per channel. For red at 128: 211
// * 128 / 255 + 104 * 127 / 255 = 157.71, so 158.
TEST(BlendColors, WorkedValuesOfTheWindowColours) {
  struct Case {
    int weight;
    Colour expected;
  };
  const Case cases[] = {
      {0, {104, 110, 110}},   {128, {158, 158, 154}}, {255, {211, 205, 197}},
      {256, {211, 205, 197}}, {4, {106, 111, 111}},   {252, {210, 204, 196}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromValue(BlendColors(kLight, kDark, c.weight)), c.expected) << c.weight;
  }
  // A weight of 256 is one past the full share, yet rounding brings it back: red is 211 * 256 /
  // 255 - 104 / 255 = 211.42, so 211. The whole value is compared here, which also shows that no
  // bits above blue are set.
  EXPECT_EQ(BlendColors(kLight, kDark, 256), kLight);
}

TEST(BlendColors, EndWeightsGiveTheTranslatedColours) {
  const std::int32_t face = System(15);
  EXPECT_EQ(BlendColors(face, 0, 255), TranslateColor(face));
  EXPECT_EQ(BlendColors(0, face, 0), TranslateColor(face));
}

// TranslateColor gives -1 for these, and the low three bytes of -1 are 255 each, which is white.
// Both argument positions are tried, each at the weight that leaves only that colour.
TEST(BlendColors, AnUntranslatableColourBlendsAsWhite) {
  EXPECT_EQ(BlendColors(System(25), kDark, 255), 16777215);
  EXPECT_EQ(BlendColors(kDark, -1, 0), 16777215);
  // Half of white and black.
  EXPECT_EQ(FromValue(BlendColors(System(99), 0, 128)), (Colour{128, 128, 128}));
}

// With white over black the raw channel is the weight itself: 300 has to be held at 255 and -40 at
// 0, or it would spill into the neighbouring channel.
TEST(BlendColors, ChannelsStayInRangeOutsideTheWeights) {
  EXPECT_EQ(FromValue(BlendColors(16777215, 0, 300)), (Colour{255, 255, 255}));
  EXPECT_EQ(FromValue(BlendColors(16777215, 0, -40)), (Colour{0, 0, 0}));
}

// Row 59 of 60 gives 59 / 60 * 256 = 251.73, so 252. Only a row equal to the height reaches 256,
// and the rows of a window end one before that.
TEST(GradientWeight, RowOverHeightOver256RoundedHalfToEven) {
  struct Case {
    int row;
    double height;
    int expected;
  };
  const Case cases[] = {
      {0, 60, 0},
      {1, 60, 4},
      {30, 60, 128},
      {59, 60, 252},
      {60, 60, 256},
      {1, 114, 2},
      {57, 114, 128},
      {113, 114, 254},
      {1, 25, 10},
      {21, 25, 215},
      {1, 21, 12},
      {15, 21, 183},
      // 1 / (512 / 256) = 0.5 and 3 / 2 = 1.5: ties go to the even neighbour.
      {1, 512, 0},
      {3, 512, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradientWeight(c.row, c.height), c.expected) << c.row << " of " << c.height;
  }
}

QImage Gradient(int width, int height) {
  QWidget window;
  window.resize(width, height);
  // Declared after the window, the surface is destroyed before the widget it points to. The window
  // is never shown; the gradient is read from the surface's image.
  platform::ui::Surface surface(&window);
  brisel::PaintWindowGradient(surface);
  return surface.Image();
}

TEST(PaintWindowGradient, SixtyPixelWindow) {
  const QImage image = Gradient(337, 60);
  struct Row {
    int y;
    Colour expected;
  };
  // These rows have the weights 0, 4, 128 and 252, so the colours are those of the BlendColors
  // table. The three columns are the left edge, the middle and the right edge.
  const Row rows[] = {
      {0, {104, 110, 110}}, {1, {106, 111, 111}}, {30, {158, 158, 154}}, {59, {210, 204, 196}}};
  for (const Row& r : rows) {
    for (const int x : {0, 168, 336}) EXPECT_EQ(At(image, x, r.y), r.expected) << x << "," << r.y;
  }
}

TEST(PaintWindowGradient, HundredAndFourteenPixelWindow) {
  const QImage image = Gradient(297, 114);
  // Row 1 has weight 2: 211 * 2 / 255 + 104 * 253 / 255 = 104.84 and so on.
  EXPECT_EQ(At(image, 0, 1), (Colour{105, 111, 111}));
  EXPECT_EQ(At(image, 150, 57), (Colour{158, 158, 154}));
  // The last row has weight 254, not 255, but rounds to the light colour all the same: red is 211
  // * 254 / 255 + 104 / 255 = 210.58.
  EXPECT_EQ(At(image, 296, 113), (Colour{211, 205, 197}));
  for (int y = 1; y < 114; ++y) {
    EXPECT_EQ(At(image, 0, y), At(image, 296, y)) << y;
  }
}

}  // namespace
