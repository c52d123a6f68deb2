#include "platform/ui/Fonts.h"

#include <QFontDatabase>
#include <array>

namespace platform::ui {
namespace {

struct Substitute {
  const char* family;
  const char* standIn;
  int stretch;  // percent, to come close to the missing family's widths
};

// fontconfig aliases Arial, Courier New and Times New Roman to metric-compatible fonts already;
// for Tahoma it falls back to a much wider sans. Tahoma runs about 4% narrower than Arial.
constexpr std::array<Substitute, 1> kSubstitutes = {{{"Tahoma", "Liberation Sans", 96}}};

}  // namespace

QFont NamedFont(const QString& family, double pointSize) {
  QFont font(family);
  font.setPointSizeF(pointSize);
  if (QFontDatabase::hasFamily(family)) return font;
  for (const Substitute& s : kSubstitutes) {
    const QString standIn = QString::fromLatin1(s.standIn);
    if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) == 0 &&
        QFontDatabase::hasFamily(standIn)) {
      font.setFamilies({family, standIn});
      font.setStretch(s.stretch);
    }
  }
  return font;
}

}  // namespace platform::ui
