#pragma once
// Helpers of the widget suites: colours that print readably, pixels, environment variables, and
// windows made active under the offscreen platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace testing_support {

struct Colour {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "RGB(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

inline Colour FromValue(std::int32_t v) {
  return {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF};
}

inline Colour At(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {c.red(), c.green(), c.blue()};
}

// Sets (or, with nothing, removes) an environment variable for the life of the guard.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A point of the offscreen screen that no test window covers.
inline QPoint Nowhere() {
  return {3, 3};
}

// Shows a top-level widget away from the screen's corner and waits until it is the active window.
inline bool ShowActive(QWidget& window, QPoint at = {200, 200}) {
  window.move(at);
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// Lets the hover watch of a control run until it has stopped.
inline bool HoverWatchStops(QWidget& control) {
  auto* timer = control.findChild<QTimer*>(QStringLiteral("Timer1"));
  return timer && QTest::qWaitFor([&] { return !timer->isActive(); });
}

// Calls back when the watched window is about to close.
class CloseWatch : public QObject {
 public:
  CloseWatch(QObject* parent, std::function<void()> onClose)
      : QObject(parent), onClose_(std::move(onClose)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) onClose_();
    return false;
  }

 private:
  std::function<void()> onClose_;
};

// Lets the hover watch of a control tick `count` times.
inline bool TicksRun(QWidget& control, int count) {
  auto* timer = control.findChild<QTimer*>(QStringLiteral("Timer1"));
  if (!timer || !timer->isActive()) return false;
  int ticks = 0;
  const auto connection = QObject::connect(timer, &QTimer::timeout, [&] { ++ticks; });
  const bool ran = QTest::qWaitFor([&] { return ticks >= count; });
  QObject::disconnect(connection);
  return ran;
}

}  // namespace testing_support
