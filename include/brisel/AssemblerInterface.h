#pragma once
// What a client of the assembler library needs: the identifiers of its type library Morlax 1.0,
// of the class Ассемблер, and the dual interface _Ассемблер in its slot order.
#include "platform/com/Interfaces.h"

// {64FE4297-E249-4311-BBD5-DA8D4BAD4DEC}
inline constexpr GUID LIBID_Morlax{
    0x64FE4297, 0xE249, 0x4311, {0xBB, 0xD5, 0xDA, 0x8D, 0x4B, 0xAD, 0x4D, 0xEC}};
// {07CCF655-98E4-4591-9AAD-A471A34272C9}
inline constexpr CLSID CLSID_Ассемблер{
    0x07CCF655, 0x98E4, 0x4591, {0x9A, 0xAD, 0xA4, 0x71, 0xA3, 0x42, 0x72, 0xC9}};
// {86E54459-4914-4AEE-8DDA-37BE900DE45C}
inline constexpr IID IID__Ассемблер{
    0x86E54459, 0x4914, 0x4AEE, {0x8D, 0xDA, 0x37, 0xBE, 0x90, 0x0D, 0xE4, 0x5C}};

inline constexpr const OLECHAR* ProgID_Ассемблер = u"Morlax.Ассемблер";

inline constexpr DISPID DISPID_Компилировать = 1;
inline constexpr DISPID DISPID_FileName = 2;
inline constexpr DISPID DISPID_Код = 3;

// Every member returns S_OK unless its arguments are wrong or it is refused. The puts copy the
// string that the argument points to; the gets hand out a fresh string for the caller to free.
struct _Ассемблер : IDispatch {
  // Compiles Код into the file FileName and returns when the result window has been closed.
  // RPC_E_CALL_REJECTED while a compile is running.
  virtual HRESULT Компилировать() = 0;
  virtual HRESULT put_FileName(BSTR* value) = 0;
  virtual HRESULT get_FileName(BSTR* value) = 0;
  virtual HRESULT put_Код(BSTR* value) = 0;
  virtual HRESULT get_Код(BSTR* value) = 0;

 protected:
  ~_Ассемблер() = default;
};
