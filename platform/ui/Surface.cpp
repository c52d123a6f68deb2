/*
 * Keeps a control's picture in an image: drawing calls change the image and ask the host for an
 * update, and the event filter copies the image to the host when a paint event arrives. The
 * drawing, measuring and painting paths all get the image from Pixels, which creates it or fits it
 * to the host's size on demand. Setting a colour alters nothing already drawn.
 */
#include "platform/ui/Surface.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace platform::ui {
namespace {

int Pixel(double v) {
  // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
  // 4.
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// The host is also the QObject parent, so it deletes the surface, and host_ needs no ownership of
// its own.
Surface::Surface(QWidget* host) : QObject(host), host_(host) {
  host_->installEventFilter(this);
  // The image covers every pixel; nothing of the widget's own background shows.
  host_->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Const because measuring and painting may be the first to need the image; image_ is mutable for
// that reason.
QImage& Surface::Pixels() const {
  const QSize size = host_->size();
  if (image_.size() != size) {
    // A resize keeps what was drawn where the old and new areas overlap.
    QImage resized(size, QImage::Format_RGB32);
    // Area gained by growing shows the current background colour; area lost by shrinking is gone
    // for good.
    resized.fill(Translated(backColor_));
    if (!image_.isNull()) {
      // The painter's scope must end before the image it paints on is moved.
      QPainter painter(&resized);
      painter.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);
  }
  return image_;
}

const QImage& Surface::Image() const {
  return Pixels();
}

double Surface::ScaleWidth() const {
  return host_->width();
}

double Surface::ScaleHeight() const {
  return host_->height();
}

QRgb Surface::Translated(ColorValue color) const {
  // An untranslatable colour (-1) shows as white, as it blends.
  return ToQColor(TranslateSystemColor(color).value_or(-1)).rgb();
}

void Surface::Changed() {
  host_->update();
}

void Surface::Clear() {
  Pixels().fill(Translated(backColor_));
  Changed();
}

void Surface::Line(double x1, double y1, double x2, double y2) {
  Line(x1, y1, x2, y2, foreColor_);
}

void Surface::Line(double x1, double y1, double x2, double y2, ColorValue color) {
  DrawLine(Pixels(), Pixel(x1), Pixel(y1), Pixel(x2), Pixel(y2), Translated(color));
  Changed();
}

void Surface::Box(double x1, double y1, double x2, double y2) {
  Box(x1, y1, x2, y2, foreColor_);
}

void Surface::Box(double x1, double y1, double x2, double y2, ColorValue color) {
  DrawBox(Pixels(), Pixel(x1), Pixel(y1), Pixel(x2), Pixel(y2), Translated(color));
  Changed();
}

void Surface::DrawFocusRect(const Rect& rect) {
  // Qualified because the member of the same name hides the free function.
  platform::ui::DrawFocusRect(Pixels(), rect);
  Changed();
}

double Surface::TextWidth(const QString& text) const {
  // Measured against the image as paint device, so the result matches what DrawText puts there.
  return QFontMetricsF(host_->font(), &Pixels()).horizontalAdvance(text);
}

double Surface::TextHeight(const QString&) const {
  return QFontMetricsF(host_->font(), &Pixels()).height();
}

void Surface::DrawText(double x, double y, const QString& text) {
  QImage& image = Pixels();
  QPainter painter(&image);
  painter.setFont(host_->font());
  painter.setPen(ToQColor(TranslateSystemColor(foreColor_).value_or(-1)));
  const QFontMetricsF metrics(host_->font(), &image);
  // Qt places text by its baseline, so the ascent is added to make y the top edge.
  painter.drawText(QPointF(Pixel(x), Pixel(y) + metrics.ascent()), text);
  Changed();
}

void Surface::Refresh() {
  // repaint paints before returning, whereas the update in Changed waits for the event loop.
  if (host_->isVisible()) host_->repaint();
}

bool Surface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Paint) {
    QPainter painter(host_);
    painter.drawImage(0, 0, Pixels());
    // Consumes the event, so the host's own paint handler does not run and draw over the image.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
