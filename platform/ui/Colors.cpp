#include "platform/ui/Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace platform::ui {
namespace {

struct SystemColor {
  bool known;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

constexpr SystemColor Active(QPalette::ColorRole role) {
  return {true, QPalette::Active, role};
}
constexpr SystemColor Inactive(QPalette::ColorRole role) {
  return {true, QPalette::Inactive, role};
}
constexpr SystemColor kUnknown{false, QPalette::Active, QPalette::NoRole};

// By Windows colour index: the palette role that plays the same part.
constexpr std::array<SystemColor, 31> kSystemColors = {
    Active(QPalette::Button),                    // 0 scroll bar
    Active(QPalette::Dark),                      // 1 desktop
    Active(QPalette::Highlight),                 // 2 active caption
    Inactive(QPalette::Highlight),               // 3 inactive caption
    Active(QPalette::Window),                    // 4 menu
    Active(QPalette::Base),                      // 5 window
    Active(QPalette::Shadow),                    // 6 window frame
    Active(QPalette::WindowText),                // 7 menu text
    Active(QPalette::Text),                      // 8 window text
    Active(QPalette::HighlightedText),           // 9 caption text
    Active(QPalette::Button),                    // 10 active border
    Inactive(QPalette::Button),                  // 11 inactive border
    Active(QPalette::Mid),                       // 12 application workspace
    Active(QPalette::Highlight),                 // 13 highlight
    Active(QPalette::HighlightedText),           // 14 highlighted text
    Active(QPalette::Button),                    // 15 button face
    Active(QPalette::Dark),                      // 16 button shadow
    {true, QPalette::Disabled, QPalette::Text},  // 17 grey text
    Active(QPalette::ButtonText),                // 18 button text
    Inactive(QPalette::HighlightedText),         // 19 inactive caption text
    Active(QPalette::Light),                     // 20 button highlight
    Active(QPalette::Shadow),                    // 21 3D dark shadow
    Active(QPalette::Midlight),                  // 22 3D light
    Active(QPalette::ToolTipText),               // 23 tooltip text
    Active(QPalette::ToolTipBase),               // 24 tooltip background
    kUnknown,                                    // 25 unused
    Active(QPalette::Link),                      // 26 hot-tracked item
    Active(QPalette::Highlight),                 // 27 active caption gradient
    Inactive(QPalette::Highlight),               // 28 inactive caption gradient
    Active(QPalette::Highlight),                 // 29 menu highlight
    Active(QPalette::Window),                    // 30 menu bar
};

}  // namespace

std::optional<ColorValue> TranslateSystemColor(ColorValue value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint32_t top = bits >> 24;
  if (top == 0) return value;
  if (top != 0x80) return std::nullopt;
  const std::uint32_t index = bits & 0xFF;
  if (index >= kSystemColors.size() || !kSystemColors[index].known) return std::nullopt;
  const SystemColor& c = kSystemColors[index];
  return FromQColor(QGuiApplication::palette().color(c.group, c.role));
}

QColor ToQColor(ColorValue plain) {
  return QColor(plain & 0xFF, (plain >> 8) & 0xFF, (plain >> 16) & 0xFF);
}

ColorValue FromQColor(const QColor& color) {
  return Rgb(color.red(), color.green(), color.blue());
}

}  // namespace platform::ui
