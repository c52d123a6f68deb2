/*
 * Does the colour arithmetic for the gradients: a row becomes a weight, and the weight mixes two
 * colours channel by channel.
 */
#include "library/ui/modVis.h"

#include <algorithm>
#include <cmath>

#include "library/ui/modGeneral.h"
#include "platform/ui/Surface.h"

namespace brisel {
namespace {

int Channel(std::int32_t colour, int shift) {
  return (colour >> shift) & 0xFF;
}

// Round to nearest, ties to even (the current rounding mode).
long long RoundEven(double v) {
  return std::llrint(v);
}

}  // namespace

std::int32_t BlendColors(std::int32_t first, std::int32_t second, std::int32_t weight) {
  // An untranslatable colour comes back as -1, whose three channels read 255, so it blends as
  // white.
  const std::int32_t a = TranslateColor(first);
  const std::int32_t b = TranslateColor(second);
  std::int32_t result = 0;
  for (const int shift : {0, 8, 16}) {
    const double c = Channel(a, shift) * static_cast<double>(weight) / 255.0 +
                     Channel(b, shift) * (255.0 - weight) / 255.0;
    // The last row's weight is 256, one past 255, so a channel of 255 against 0 comes out as 256
    // and is cut here.
    const long long channel = std::clamp<long long>(RoundEven(c), 0, 255);
    result |= static_cast<std::int32_t>(channel) << shift;
  }
  return result;
}

std::int32_t GradientWeight(int row, double height) {
  // Written this way round, the test also catches a height that is not a number.
  if (!(height > 0)) return 0;
  const double w = row / (height / 256.0);
  return static_cast<std::int32_t>(std::clamp<long long>(RoundEven(w), INT32_MIN, INT32_MAX));
}

void PaintWindowGradient(platform::ui::Surface& window) {
  const long long rows = RoundEven(window.ScaleHeight());
  for (long long i = 0; i <= rows; ++i) {
    const double width = window.ScaleWidth();
    const double height = window.ScaleHeight();
    const std::int32_t weight = GradientWeight(static_cast<int>(i), height);
    // Weight 0 at the top gives kWindowDark alone; the share of kWindowLight grows towards the
    // bottom.
    window.Line(0, static_cast<double>(i), width, static_cast<double>(i),
                BlendColors(kWindowLight, kWindowDark, weight));
  }
}

}  // namespace brisel
