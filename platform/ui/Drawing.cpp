/*
 * Computes each outline pixel in integer arithmetic and sets or inverts it directly in the image.
 * Plot and Invert drop pixels outside the image, so the shapes may lie partly or wholly beyond its
 * edges.
 */
#include "platform/ui/Drawing.h"

#include <algorithm>
#include <cstdlib>

namespace platform::ui {
namespace {

void Plot(QImage& image, int x, int y, QRgb color) {
  if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) image.setPixel(x, y, color);
}

void Invert(QImage& image, int x, int y) {
  if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
    // The mask flips red, green and blue but leaves alpha, so a second pass restores the pixel.
    image.setPixel(x, y, image.pixel(x, y) ^ 0x00FFFFFF);
  }
}

// k * d / n rounded to nearest, halves away from the start point.
int Step(int d, int k, int n) {
  // Adding n before dividing by 2n does the rounding: d = 3, k = 1, n = 2 gives 8 / 4 = 2 for 1.5,
  // and d = -3 gives -2.
  const long long num = 2LL * std::abs(d) * k + n;
  const int magnitude = static_cast<int>(num / (2LL * n));
  return d < 0 ? -magnitude : magnitude;
}

}  // namespace

void DrawLine(QImage& image, int x1, int y1, int x2, int y2, QRgb color) {
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const int n = std::max(std::abs(dx), std::abs(dy));
  // From (0, 0) to (4, 2) this sets (0, 0), (1, 1), (2, 1) and (3, 2). Equal end points give n =
  // 0, so nothing is drawn and Step never divides by zero.
  for (int k = 0; k < n; ++k) Plot(image, x1 + Step(dx, k, n), y1 + Step(dy, k, n), color);
}

void DrawBox(QImage& image, int x1, int y1, int x2, int y2, QRgb color) {
  const auto [left, right] = std::minmax(x1, x2);
  const auto [top, bottom] = std::minmax(y1, y2);
  for (int x = left; x <= right; ++x) {
    Plot(image, x, top, color);
    Plot(image, x, bottom, color);
  }
  for (int y = top; y <= bottom; ++y) {
    Plot(image, left, y, color);
    Plot(image, right, y, color);
  }
}

void DrawFocusRect(QImage& image, const Rect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // A checkerboard aligned to the image, as a pattern brush would be; each outline pixel once.
  const auto dot = [&](int x, int y) {
    if ((x + y) % 2 == 0) Invert(image, x, y);
  };
  const int right = rect.right - 1;
  const int bottom = rect.bottom - 1;
  for (int x = rect.left; x <= right; ++x) {
    dot(x, rect.top);
    // In a rectangle one pixel high, a second inversion would undo the first.
    if (bottom != rect.top) dot(x, bottom);
  }
  for (int y = rect.top + 1; y < bottom; ++y) {
    dot(rect.left, y);
    if (right != rect.left) dot(right, y);
  }
}

}  // namespace platform::ui
