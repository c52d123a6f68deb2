#pragma once
// The library's own push button: a colour strip, a soft gradient body and the caption, all drawn
// into the control's kept image. It tells its container of a click through Click().
#include <QString>
#include <QWidget>
#include <cstdint>

#include "platform/ui/Drawing.h"
#include "platform/ui/PropertyBag.h"

class QTimer;

namespace platform::ui {
class Surface;
}

namespace brisel {

class SilverButton : public QWidget {
  Q_OBJECT

 public:
  explicit SilverButton(QWidget* parent = nullptr);

  // The caption of a new instance, which the persisted properties leave out.
  static QString DefaultCaption();

  QString Caption() const { return caption_; }
  // Redraws at once.
  void SetCaption(const QString& caption);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool enabled);
  std::int32_t BackColor() const;
  // Shows from the next redraw on.
  void SetBackColor(std::int32_t colour);

  // The focus rectangle, right and bottom exclusive; all zero until the first resize.
  const platform::ui::Rect& FocusRect() const { return focusRect_; }
  const platform::ui::Surface& Canvas() const { return *surface_; }

  // A new instance; one loaded with its container; saving it with the container.
  void InitProperties();
  void ReadProperties(const platform::ui::PropertyBag& bag);
  void WriteProperties(platform::ui::PropertyBag& bag) const;

 signals:
  void Click();
  void PropertyChanged(const QString& name);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Resized();
  void Redraw(bool pressedLook, bool hot);
  void HoverWatch();

  platform::ui::Surface* surface_;
  QTimer* timer1_;
  QString caption_;
  bool pressed_ = false;
  bool focused_ = false;
  platform::ui::Rect focusRect_;
};

}  // namespace brisel
