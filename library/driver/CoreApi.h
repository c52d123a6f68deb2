#pragma once
/* The compiler core behind a C interface: source bytes in; the result code, the failing line, the
   program's bytes, the problems found and the listing out, all in memory. For front ends that are
   not C++ (the playground page runs it compiled to WebAssembly) and for any that would rather not
   write files. Include files are read from the current directory, as the command reads them. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How the source bytes are read. Either way a line ends at CR LF, CR or LF, and a UTF-8
   byte-order mark at the start is skipped. */
enum BriselSourceEncoding {
  BRISEL_SOURCE_1251 = 0, /* Windows-1251, as the command reads a source file */
  BRISEL_SOURCE_UTF8 = 1  /* UTF-8, as an editor hands over its text */
};

/* One problem found, or a note that explains the problem before it. Lines and columns count
   from 1; 0 stands for "not known". */
typedef struct BriselDiagnostic {
  int32_t code;        /* the result code that the problem gives (a note: its problem's) */
  int32_t line;        /* the line in `file` */
  int32_t column;      /* the column, in characters, of the piece that the problem is about */
  const char* file;    /* the include file's path (UTF-8), or "" for the source itself */
  const char* message; /* "REASON: DETAIL" (UTF-8): the result code's message and the piece */
  int32_t note;        /* 1 for a note, 0 for a problem */
} BriselDiagnostic;

typedef struct BriselResult {
  int32_t code; /* 0 when the compile succeeded, else the result code 1..12 */
  int32_t
      line; /* the line that the compile failed at, as the command names it; 0 after a success */
  const uint8_t* output; /* the program; none after a failure */
  size_t output_size;
  const char* listing; /* after a success, the listing as the command writes it (UTF-8) */
  size_t listing_size;
  const BriselDiagnostic* diagnostics; /* none after a success; every problem of the source, in
                                          source order, at most 100 (then a last note, at line 0,
                                          says so) */
  size_t diagnostic_count;
} BriselResult;

/* Compiles `size` bytes of source read in `encoding` (a BriselSourceEncoding). One compile runs at
   a time; calls from other threads wait. Returns null only when memory runs out or the encoding
   is unknown; never throws. The result stays valid until brisel_free_result. */
BriselResult* brisel_compile(const uint8_t* source, size_t size, int32_t encoding);

/* Frees a result of brisel_compile; null is ignored. */
void brisel_free_result(BriselResult* result);

#ifdef __cplusplus
}
#endif
