// client OUTPUT: compiles the host's sample program into OUTPUT with the assembler library, made
// from its class identifier through the registry like any COM class, and checks the file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brisel/AssemblerInterface.h"
#include "platform/com/Api.h"
#include "platform/com/Ptr.h"

namespace {

// The host's sample: a BIOS call that writes "Hello" in colour, waits for a key and ends. Lines
// end in CR LF, as the library reads them.
constexpr char16_t kProgram[] =
    u"org     $0100\r\nmov     ah,$13\r\nmov     al,$01\r\nmov     bh,$00\r\n"
    u"mov     bl,$E9\r\nmov     cx,$0005\r\nmov     dh,$0C\r\nmov     dl,$23\r\n"
    u"push    cs\r\npop     es\r\nmov     bp,@word\r\nint     $10\r\n"
    u"xor     ah,ah\r\nint     $16\r\nint     $20\r\nword:\r\ndb      \"Hello\"\r\n";

// What those lines encode to: mov r8,imm8 is B0+r, mov r16,imm16 is B8+r, push cs 0E, pop es 07,
// int imm8 CD, xor r/m8,r8 30 /r. The string lies at 0100h + 28 = 011Ch.
const std::vector<unsigned char> kExpected = {0xB4, 0x13, 0xB0, 0x01, 0xB7, 0x00, 0xB3, 0xE9, 0xB9,
                                              0x05, 0x00, 0xB6, 0x0C, 0xB2, 0x23, 0x0E, 0x07, 0xBD,
                                              0x1C, 0x01, 0xCD, 0x10, 0x30, 0xE4, 0xCD, 0x16, 0xCD,
                                              0x20, 'H',  'e',  'l',  'l',  'o'};

HRESULT Put(_Ассемблер& object, HRESULT (_Ассемблер::*put)(BSTR*), std::u16string_view text) {
  com::Bstr value(text);
  BSTR raw = value.Get();
  return (object.*put)(&raw);
}

int Fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "client: %s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
  return 1;
}

// The file name as UTF-16; the library takes UTF-8 paths as their characters.
std::u16string Widen(const std::string& utf8) {
  std::u16string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t point = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      point = point << 6 | (utf8[i + k] & 0x3F);
    i += extra + 1;
    if (point >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(point);
    }
  }
  return text;
}

int Run(const std::string& output) {
  com::Ptr<_Ассемблер> assembler;
  HRESULT hr = CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER, IID__Ассемблер,
                                assembler.PutVoid());
  if (FAILED(hr)) return Fail("CoCreateInstance(Morlax.Ассемблер)", hr);
  if (FAILED(hr = Put(*assembler.Get(), &_Ассемблер::put_Код, kProgram))) return Fail("Код", hr);
  if (FAILED(hr = Put(*assembler.Get(), &_Ассемблер::put_FileName, Widen(output)))) {
    return Fail("FileName", hr);
  }
  if (FAILED(hr = assembler->Компилировать())) return Fail("Компилировать", hr);

  std::ifstream in(output, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes != kExpected) {
    std::fprintf(stderr, "client: %s holds %zu bytes, not the %zu of the program\n", output.c_str(),
                 bytes.size(), kExpected.size());
    return 1;
  }
  std::printf("client: %s holds the program (%zu bytes)\n", output.c_str(), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: client OUTPUT\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  const int status = Run(argv[1]);  // every reference is gone before the runtime is let go
  CoUninitialize();
  return status;
}
