/*
 * Paints a progress bar into a kept surface, redrawing all of it when the value, size or focus
 * changes. Value and Max start at 0 and get their defaults from InitProperties or ReadProperties.
 * Setting Max alone paints nothing, so it goes before Value, whose setter redraws with both.
 */
#include "library/ui/SilverProgress.h"

#include <cmath>

#include "library/ui/modVis.h"
#include "platform/ui/Surface.h"

namespace brisel {
namespace {

constexpr std::int32_t kDefaultValue = 0;
constexpr std::int32_t kDefaultMax = 100;

constexpr std::int32_t kTroughBottom = Rgb(197, 211, 237);
constexpr std::int32_t kBlockDark = 8388608;    // RGB(0, 0, 128)
constexpr std::int32_t kBlockLight = 16744576;  // RGB(128, 128, 255)
constexpr std::int32_t kOutlineBlue = Rgb(127, 153, 204);
constexpr std::int32_t kDarkBlue = Rgb(11, 60, 157);

}  // namespace

SilverProgress::SilverProgress(QWidget* parent)
    : QWidget(parent), surface_(new platform::ui::Surface(this)) {
  resize(320, 240);
  Redraw();
}

void SilverProgress::SetValue(std::int32_t value) {
  value_ = value;
  Redraw();
  emit PropertyChanged(QStringLiteral("Value"));
}

void SilverProgress::SetMax(std::int32_t max) {
  max_ = max;
  emit PropertyChanged(QStringLiteral("Max"));
}

void SilverProgress::InitProperties() {
  value_ = kDefaultValue;
  max_ = kDefaultMax;
  Redraw();
}

void SilverProgress::ReadProperties(const platform::ui::PropertyBag& bag) {
  value_ = bag.Read(QStringLiteral("Value"), kDefaultValue);
  max_ = bag.Read(QStringLiteral("Max"), kDefaultMax);
  Redraw();
}

void SilverProgress::WriteProperties(platform::ui::PropertyBag& bag) const {
  bag.Write(QStringLiteral("Value"), value_, kDefaultValue);
  bag.Write(QStringLiteral("Max"), max_, kDefaultMax);
}

void SilverProgress::resizeEvent(QResizeEvent*) {
  Redraw();
}

void SilverProgress::focusInEvent(QFocusEvent*) {
  Redraw();
}

void SilverProgress::focusOutEvent(QFocusEvent*) {
  Redraw();
}

void SilverProgress::Redraw() {
  platform::ui::Surface& s = *surface_;
  const double w = s.ScaleWidth();
  const double h = s.ScaleHeight();
  s.Clear();

  // Each trough line drops one pixel halfway across.
  for (int i = 1; i <= h; ++i) {
    s.Line(2, i + 1, w - 4, i + 2, BlendColors(kTroughBottom, kWhite, GradientWeight(i, h)));
  }

  // The divisor is Max + 1, so a full Value shows Max / (Max + 1) of the bar.
  const double extent = w / (static_cast<double>(max_) + 1) * value_;
  const int pitch = static_cast<int>(h) - 8;
  // Blocks that start past the right edge would not show; stopping there keeps every redraw short.
  if (std::isfinite(extent) && extent != 0 && pitch > 0) {
    for (int x = 0; x <= extent && x < w; x += pitch) {
      for (int i = 1; i <= h - 6; ++i) {
        s.Line(x + 3, i + 2, x + h - 6, i + 2,
               BlendColors(kBlockDark, kBlockLight, GradientWeight(i, h)));
      }
    }
  }

  s.Box(1, 1, w - 3, h - 2, kOutlineBlue);
  s.Line(0, 1, 0, h - 1);
  s.Line(1, h - 1, w - 2, h - 1);
  s.Line(1, 0, w - 2, 0);
  s.Line(w - 2, 1, w - 2, h - 1);
  // Used by the frame lines of the next redraw, which pass no colour.
  s.SetForeColor(kDarkBlue);
}

}  // namespace brisel
