#pragma once
// The persisted properties of one control, kept by its container. A value equal to its default is
// not stored, so reading an absent key gives the default back.
#include <QString>
#include <QVariant>
#include <map>

namespace platform::ui {

class PropertyBag {
 public:
  template <typename T>
  T Read(const QString& key, const T& fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end() || !it->second.template canConvert<T>()) return fallback;
    return it->second.template value<T>();
  }

  template <typename T>
  void Write(const QString& key, const T& value, const T& fallback) {
    if (value == fallback) {
      values_.erase(key);
    } else {
      values_[key] = QVariant::fromValue(value);
    }
  }

  bool Contains(const QString& key) const { return values_.contains(key); }
  std::size_t Size() const { return values_.size(); }

 private:
  std::map<QString, QVariant> values_;
};

}  // namespace platform::ui
