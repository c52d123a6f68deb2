#pragma once
// The kept image of a window or control: everything is drawn into an image that the widget shows
// whenever it is repainted, so the program never handles repaint requests itself.
#include <QImage>
#include <QObject>
#include <QString>

#include "platform/ui/Colors.h"
#include "platform/ui/Drawing.h"

class QWidget;

namespace platform::ui {

class Surface : public QObject {
 public:
  // Attaches to `host` (which owns the surface) and takes over its painting.
  explicit Surface(QWidget* host);

  // The kept image, sized to the host's client area.
  const QImage& Image() const;

  // The client area in pixels.
  double ScaleWidth() const;
  double ScaleHeight() const;

  // Colour values; system colours are translated when they are used.
  ColorValue BackColor() const { return backColor_; }
  void SetBackColor(ColorValue color) { backColor_ = color; }
  ColorValue ForeColor() const { return foreColor_; }
  void SetForeColor(ColorValue color) { foreColor_ = color; }

  // Fills the whole image with the background colour.
  void Clear();
  // Without a colour: in the foreground colour. Positions round to the nearest pixel.
  void Line(double x1, double y1, double x2, double y2);
  void Line(double x1, double y1, double x2, double y2, ColorValue color);
  void Box(double x1, double y1, double x2, double y2);
  void Box(double x1, double y1, double x2, double y2, ColorValue color);
  void DrawFocusRect(const Rect& rect);

  // Text in the host's font: its size, and drawn with its top-left corner at (x, y) in the
  // foreground colour with a transparent background.
  double TextWidth(const QString& text) const;
  double TextHeight(const QString& text) const;
  void DrawText(double x, double y, const QString& text);

  // Shows the image at once.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QImage& Pixels() const;
  QRgb Translated(ColorValue color) const;
  void Changed();

  QWidget* host_;
  mutable QImage image_;
  ColorValue backColor_ = kSystemButtonFace;
  ColorValue foreColor_ = kSystemButtonText;
};

}  // namespace platform::ui
