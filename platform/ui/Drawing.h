#pragma once
// Pixel drawing on a kept image, with the conventions that the windows are drawn to: a line leaves
// out its end point, a box includes both corners.
#include <QImage>
#include <cstdint>

namespace platform::ui {

// A system rectangle: right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The pixels from (x1, y1) up to, but not including, (x2, y2), in any direction.
void DrawLine(QImage& image, int x1, int y1, int x2, int y2, QRgb color);

// The one-pixel outline of the rectangle with corners (x1, y1) and (x2, y2), both included.
void DrawBox(QImage& image, int x1, int y1, int x2, int y2, QRgb color);

// The dotted focus rectangle: every other pixel of the outline inverted, so drawing it twice
// takes it away again.
void DrawFocusRect(QImage& image, const Rect& rect);

}  // namespace platform::ui
