#pragma once
// Owners for interface references and strings, so that every reference is released once.
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/Api.h"

namespace com {

// Holds one reference to an interface.
template <typename T>
class Ptr {
 public:
  Ptr() = default;
  // Shares: takes a reference of its own.
  explicit Ptr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Ptr(const Ptr& other) : Ptr(other.p_) {}
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ptr& operator=(Ptr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ptr() { Reset(); }

  // Takes over a reference that the caller owns.
  static Ptr Attach(T* p) {
    Ptr ptr;
    ptr.p_ = p;
    return ptr;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For out parameters: drops the reference held and gives the slot to fill.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

 private:
  T* p_ = nullptr;
};

// Owns one length-prefixed string.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text)
      : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!b_) throw std::bad_alloc();
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(b_, other.b_);
    return *this;
  }
  ~Bstr() { SysFreeString(b_); }

  static Bstr Attach(BSTR b) {
    Bstr owner;
    owner.b_ = b;
    return owner;
  }
  BSTR Detach() { return std::exchange(b_, nullptr); }

  BSTR Get() const { return b_; }
  BSTR* Put() {
    SysFreeString(std::exchange(b_, nullptr));
    return &b_;
  }
  std::u16string_view View() const { return {b_ ? b_ : u"", SysStringLen(b_)}; }
  std::u16string Text() const { return std::u16string(View()); }

 private:
  BSTR b_ = nullptr;
};

}  // namespace com
