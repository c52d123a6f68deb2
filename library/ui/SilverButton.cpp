/*
 * Draws a push button into a kept surface and turns mouse events into a click signal. The event
 * handlers update the pressed and focus flags and call Redraw, which picks a set of colours and
 * paints the whole image again. A timer stands in for a leave event: moving the mouse starts it,
 * and its handler polls the cursor until it has left, then stops the timer and restores the
 * resting look. The setters announce their change through PropertyChanged, while loading from a
 * bag doesn't.
 */
#include "library/ui/SilverButton.h"

#include <QMouseEvent>
#include <QTimer>
#include <cmath>

#include "library/ui/modVis.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Surface.h"

namespace brisel {
namespace {

const QString kDefaultCaption = QStringLiteral("Надпись");
constexpr bool kDefaultEnabled = true;
constexpr std::int32_t kDefaultBackColor = kWhite;

constexpr std::int32_t kLightBlue = Rgb(197, 211, 237);
constexpr std::int32_t kOutlineBlue = Rgb(127, 153, 204);
constexpr std::int32_t kDarkBlue = Rgb(11, 60, 157);
constexpr std::int32_t kOrange = Rgb(255, 111, 1);
constexpr std::int32_t kPaleYellow = Rgb(255, 248, 211);
constexpr std::int32_t kDarkGrey = 4210752;  // RGB(64, 64, 64)

// The colours of one look. First is the bottom of a gradient, second its top.
struct Face {
  std::int32_t stripFirst, stripSecond;
  std::int32_t bodyFirst, bodySecond;
  std::int32_t outline;
};

constexpr Face kResting{kDarkBlue, kOutlineBlue, kLightBlue, kWhite, kOutlineBlue};
constexpr Face kHot{kOrange, kPaleYellow, kLightBlue, kWhite, kOutlineBlue};
constexpr Face kPressed{kPaleYellow, kOrange, kWhite, kLightBlue, kOutlineBlue};
constexpr Face kDisabled{kDarkGrey, 12632256, 8421504, 14737632, kDarkGrey};

// Disabled beats pressed, and pressed beats hot: a move with a button held asks for both looks and
// gets the pressed one.
const Face& FaceOf(bool enabled, bool pressedLook, bool hot) {
  if (!enabled) return kDisabled;
  if (pressedLook) return kPressed;
  return hot ? kHot : kResting;
}

// Rows 2 downwards from x1 up to x2, one colour per row.
void GradientLoop(platform::ui::Surface& s, double x1, double x2, std::int32_t first,
                  std::int32_t second) {
  const double h = s.ScaleHeight();
  for (int i = 1; i <= h; ++i) {
    // The weight is the share of the first colour and grows downwards: at height 25, i = 1 gives
    // 10 and i = 25 gives 256, so the second colour is at the top.
    s.Line(x1, i + 1, x2, i + 1, BlendColors(first, second, GradientWeight(i, h)));
  }
}

std::int32_t RoundEven(double v) {
  return static_cast<std::int32_t>(std::lrint(v));
}

}  // namespace

QString SilverButton::DefaultCaption() {
  return kDefaultCaption;
}

SilverButton::SilverButton(QWidget* parent)
    : QWidget(parent),
      surface_(new platform::ui::Surface(this)),
      timer1_(new QTimer(this)),
      caption_(kDefaultCaption) {
  surface_->SetBackColor(kDefaultBackColor);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, and plain hovering would never
  // show the hot look.
  setMouseTracking(true);
  resize(104, 23);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(1);
  connect(timer1_, &QTimer::timeout, this, &SilverButton::HoverWatch);
  timer1_->start();
}

void SilverButton::SetCaption(const QString& caption) {
  caption_ = caption;
  Resized();
  emit PropertyChanged(QStringLiteral("Caption"));
}

void SilverButton::SetEnabled(bool enabled) {
  setEnabled(enabled);
  Redraw(pressed_, false);
  emit PropertyChanged(QStringLiteral("Enabled"));
}

std::int32_t SilverButton::BackColor() const {
  return surface_->BackColor();
}

void SilverButton::SetBackColor(std::int32_t colour) {
  surface_->SetBackColor(colour);
  emit PropertyChanged(QStringLiteral("BackColor"));
}

void SilverButton::InitProperties() {
  caption_ = kDefaultCaption;
  focused_ = false;
  pressed_ = false;
}

void SilverButton::ReadProperties(const platform::ui::PropertyBag& bag) {
  caption_ = bag.Read(QStringLiteral("Caption"), kDefaultCaption);
  setEnabled(bag.Read(QStringLiteral("Enabled"), kDefaultEnabled));
  surface_->SetBackColor(bag.Read(QStringLiteral("BackColor"), kDefaultBackColor));
}

// The defaults must match those in ReadProperties, since a value equal to its default may be left
// out of the bag and is then read back as the default.
void SilverButton::WriteProperties(platform::ui::PropertyBag& bag) const {
  bag.Write(QStringLiteral("Caption"), caption_, kDefaultCaption);
  bag.Write(QStringLiteral("Enabled"), isEnabled(), kDefaultEnabled);
  bag.Write(QStringLiteral("BackColor"), surface_->BackColor(), kDefaultBackColor);
}

void SilverButton::Resized() {
  Redraw(false, false);
  // Keeps the rectangle off the colour strip: at 119 x 25 it is {22, 4, 114, 21}.
  focusRect_ = {22, 4, RoundEven(surface_->ScaleWidth() - 5),
                RoundEven(surface_->ScaleHeight() - 4)};
}

void SilverButton::resizeEvent(QResizeEvent*) {
  Resized();
}

void SilverButton::focusInEvent(QFocusEvent*) {
  focused_ = true;
  Redraw(pressed_, false);
}

void SilverButton::focusOutEvent(QFocusEvent*) {
  focused_ = false;
  Redraw(false, false);
}

void SilverButton::mousePressEvent(QMouseEvent*) {
  pressed_ = true;
  focused_ = true;
  Redraw(true, false);
}

void SilverButton::mouseMoveEvent(QMouseEvent* event) {
  timer1_->start();
  Redraw(event->buttons() != Qt::NoButton, true);
}

void SilverButton::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a left press and release both on the control.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  focused_ = true;
  // The click is worked out above, before this clears the flag, and is emitted last, so a handler
  // finds the state settled.
  pressed_ = false;
  Redraw(true, false);
  if (click) emit Click();
}

void SilverButton::HoverWatch() {
  // While a button is held the timer keeps running, so the cursor is checked again after the
  // release.
  if (pressed_) return;
  if (platform::ui::WidgetAt(platform::ui::CursorPosition()) == this) return;
  timer1_->stop();
  Redraw(false, false);
}

void SilverButton::Redraw(bool pressedLook, bool hot) {
  platform::ui::Surface& s = *surface_;
  const Face& face = FaceOf(isEnabled(), pressedLook, hot);
  s.Clear();
  GradientLoop(s, 2, 18, face.stripFirst, face.stripSecond);
  GradientLoop(s, 19, s.ScaleWidth() - 3, face.bodyFirst, face.bodySecond);
  s.Box(1, 1, s.ScaleWidth() - 3, s.ScaleHeight() - 2, face.outline);
  s.Line(18, 1, 18, s.ScaleHeight() - 2, face.outline);

  // The frame takes the foreground colour that the previous redraw left: the caption colour.
  const double w = s.ScaleWidth();
  const double h = s.ScaleHeight();
  s.Line(0, 1, 0, h - 1);
  s.Line(1, h - 1, w - 2, h - 1);
  s.Line(1, 0, w - 2, 0);
  s.Line(w - 2, 1, w - 2, h - 1);

  s.SetForeColor(isEnabled() ? kDarkBlue : kBlack);
  // Centres the caption in the part right of the 18-pixel strip: at width 119 a text 41 wide
  // starts at 48, leaving 30 on either side.
  s.DrawText((w + 18 - s.TextWidth(caption_)) / 2, (h - s.TextHeight(caption_)) / 2, caption_);
  if (focused_) s.DrawFocusRect(focusRect_);
}

}  // namespace brisel
