#pragma once
// The library's own progress bar: a gradient trough with a row of gradient blocks whose extent
// follows Value out of Max. No text, no input.
#include <QWidget>
#include <cstdint>

#include "platform/ui/PropertyBag.h"

namespace platform::ui {
class Surface;
}

namespace brisel {

class SilverProgress : public QWidget {
  Q_OBJECT

 public:
  explicit SilverProgress(QWidget* parent = nullptr);

  std::int32_t Value() const { return value_; }
  // Redraws at once.
  void SetValue(std::int32_t value);
  std::int32_t Max() const { return max_; }
  // Shows from the next redraw on; set Max before Value.
  void SetMax(std::int32_t max);

  const platform::ui::Surface& Canvas() const { return *surface_; }

  void InitProperties();
  void ReadProperties(const platform::ui::PropertyBag& bag);
  void WriteProperties(platform::ui::PropertyBag& bag) const;

 signals:
  void PropertyChanged(const QString& name);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Redraw();

  platform::ui::Surface* surface_;
  std::int32_t value_ = 0;
  std::int32_t max_ = 0;
};

}  // namespace brisel
