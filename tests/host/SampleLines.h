#pragma once
// The seventeen lines of the host's sample program, as the tests expect them.
#include <QString>
#include <QStringList>

namespace host_test {

inline const QStringList kSampleLines = {
    "org     $0100",     "mov     ah,$13",   "mov     al,$01",   "mov     bh,$00",
    "mov     bl,$E9",    "mov     cx,$0005", "mov     dh,$0C",   "mov     dl,$23",
    "push    cs",        "pop     es",       "mov     bp,@word", "int     $10",
    "xor     ah,ah",     "int     $16",      "int     $20",      "word:",
    "db      \"Hello\"",
};

// The sample as the library gets it: every line ended by CR LF.
inline QString SampleWithCrLf() {
  return kSampleLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace host_test
