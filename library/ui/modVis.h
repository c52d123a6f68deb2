#pragma once
// Colour blending and the vertical gradients that every window and control is painted with.
#include <cstdint>

#include "platform/ui/Colors.h"

namespace platform::ui {
class Surface;
}

namespace brisel {

using platform::ui::Rgb;

constexpr std::int32_t kWhite = 16777215;
constexpr std::int32_t kBlack = 0;
// The window gradient: dark at the top, light at the bottom. The light one is also the result
// window's button background.
constexpr std::int32_t kWindowLight = 12963283;  // RGB(211, 205, 197)
constexpr std::int32_t kWindowDark = 7237224;    // RGB(104, 110, 110)

// Weight 255 gives `first`, 0 gives `second`, linear in between; an untranslatable colour blends as
// white. Channels are limited to 0..255 for weights outside 0..256.
std::int32_t BlendColors(std::int32_t first, std::int32_t second, std::int32_t weight);

// The gradient weight of row `row` of a surface `height` pixels high: row / (height / 256),
// rounded to nearest with ties to even.
std::int32_t GradientWeight(int row, double height);

// The window background: one line per row, dark at the top, light at the bottom.
void PaintWindowGradient(platform::ui::Surface& window);

}  // namespace brisel
