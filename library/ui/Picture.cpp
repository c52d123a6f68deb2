/*
 * Draws a small clipboard image from vector shapes, back to front: board, sheet, clip, pencil.
 * Each step paints over the ones before, so the order of the calls decides what covers what.
 */
#include "library/ui/Picture.h"

#include <QPainter>
#include <QPainterPath>

namespace brisel {
namespace {

void Board(QPainter& p) {
  p.setPen(QPen(QColor(92, 58, 28), 1));
  p.setBrush(QColor(170, 112, 58));
  // The half-pixel offset centres a one-pixel outline on a pixel row or column, so antialiasing
  // doesn't smear it over two.
  p.drawRoundedRect(QRectF(5.5, 5.5, 31, 40), 3, 3);
}

void Sheet(QPainter& p) {
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(QColor(252, 252, 248));
  p.drawRect(QRectF(9.5, 10.5, 23, 32));
  // Written lines, the last one short.
  p.setPen(QPen(QColor(40, 70, 150), 1));
  // One length per row of the loop below; the longest line ends at 13 + 18 = 31, inside the
  // sheet's right edge at 32.5.
  const int lengths[] = {17, 14, 18, 12, 16, 9};
  for (int row = 0; row < 6; ++row) {
    const double y = 17.5 + row * 4;
    p.drawLine(QPointF(13, y), QPointF(13 + lengths[row], y));
  }
}

void Clip(QPainter& p) {
  p.setPen(QPen(QColor(70, 70, 78), 1));
  p.setBrush(QColor(176, 180, 190));
  p.drawRoundedRect(QRectF(14.5, 2.5, 13, 8), 2, 2);
  p.setBrush(QColor(240, 240, 244));
  p.drawEllipse(QRectF(19, 3.5, 4, 3));
}

// A pencil lying across the board's right edge, point down to the left.
void Pencil(QPainter& p) {
  p.save();
  // Puts the origin at the pencil's point and the x axis along its length, so the shapes below are
  // laid out as if it lay flat. Its far end, 34.5 units along, lands near (45, 13), inside the
  // picture.
  p.translate(25, 41);
  p.rotate(-55);
  const QPen outline(QColor(120, 80, 20), 0.8);
  // Point: wood cone and graphite tip.
  QPainterPath wood;
  wood.moveTo(0, 0);
  wood.lineTo(7, -3);
  wood.lineTo(7, 3);
  wood.closeSubpath();
  p.setPen(outline);
  p.setBrush(QColor(236, 196, 140));
  p.drawPath(wood);
  QPainterPath lead;
  lead.moveTo(0, 0);
  lead.lineTo(2.6, -1.1);
  lead.lineTo(2.6, 1.1);
  lead.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(50, 50, 50));
  p.drawPath(lead);
  // Body, with a lighter stripe, then the ferrule and the eraser.
  p.setPen(outline);
  p.setBrush(QColor(250, 204, 20));
  p.drawRect(QRectF(7, -3, 20, 6));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 236, 120));
  p.drawRect(QRectF(7.5, -2.5, 19, 1.6));
  p.setPen(outline);
  p.setBrush(QColor(190, 190, 196));
  p.drawRect(QRectF(27, -3, 3.5, 6));
  p.setBrush(QColor(236, 120, 130));
  p.drawRoundedRect(QRectF(30.5, -3, 4, 6), 1.5, 1.5);
  p.restore();
}

}  // namespace

QImage ClipboardPicture() {
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before drawing.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Board(p);
  Sheet(p);
  Clip(p);
  Pencil(p);
  return image;
}

}  // namespace brisel
