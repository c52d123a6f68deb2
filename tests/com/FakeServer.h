#pragma once
// A small in-process server for the runtime's tests: one class, Fake, whose one member answers 42.
#include "platform/com/Interfaces.h"

inline constexpr IID IID_IFake{0xFA4E0000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr CLSID CLSID_Fake{0xFA4E0000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr GUID LIBID_FakeLibrary{0xFA4E0000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};

struct IFake : IUnknown {
  virtual HRESULT Answer(LONG* value) = 0;

 protected:
  ~IFake() = default;
};
