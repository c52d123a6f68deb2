#pragma once
// A stand-in for the assembler library that notes every call made to its _Ассемблер object, for
// the tests to read back through IRecording.
#include "brisel/AssemblerInterface.h"

// {5A3C0E71-2B4D-4E8F-9A61-0C7D2E4B8F13}
inline constexpr IID IID_IRecording{
    0x5A3C0E71, 0x2B4D, 0x4E8F, {0x9A, 0x61, 0x0C, 0x7D, 0x2E, 0x4B, 0x8F, 0x13}};

struct IRecording : IUnknown {
  // The calls so far, oldest first.
  virtual HRESULT Count(LONG* count) = 0;
  // The member called ("Код", "FileName", "Компилировать") and the string put, if any.
  virtual HRESULT Call(LONG index, BSTR* member, BSTR* value) = 0;

 protected:
  ~IRecording() = default;
};
