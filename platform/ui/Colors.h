#pragma once
// Colour values as the windows store them, and the translation of system colours.
#include <QColor>
#include <cstdint>
#include <optional>

namespace platform::ui {

// Red in bits 0-7, green in 8-15, blue in 16-23. A value with the top bit set names a system
// colour by its Windows colour index in the low byte.
using ColorValue = std::int32_t;

constexpr ColorValue Rgb(int red, int green, int blue) {
  return red | (green << 8) | (blue << 16);
}

// A few system colours by their Windows colour index.
constexpr ColorValue kSystemButtonFace = static_cast<ColorValue>(0x8000000F);
constexpr ColorValue kSystemButtonText = static_cast<ColorValue>(0x80000012);

// The plain colour that a value stands for now: a plain colour unchanged, a system colour from the
// application palette. Nothing for an index the layer does not know or any other top byte.
std::optional<ColorValue> TranslateSystemColor(ColorValue value);

// The colour of the low 24 bits of a plain colour value.
QColor ToQColor(ColorValue plain);
ColorValue FromQColor(const QColor& color);

}  // namespace platform::ui
