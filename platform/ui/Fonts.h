#pragma once
// Fonts asked for by name.
#include <QFont>
#include <QString>
#include <QStringList>

namespace platform::ui {

// The font of that family and size. Where the system lacks the family and has no metric-compatible
// alias for it, a font of about the same widths stands in, so that fixed layouts still fit; the
// choice stays with this font and changes nothing for the rest of the application.
QFont NamedFont(const QString& family, double pointSize);

}  // namespace platform::ui
