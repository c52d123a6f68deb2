// Writes the library's picture as the PNG file named by its one argument: the icon of the desktop
// entry, drawn by the same code as the result window's picture.
#include <cstdio>

#include "library/ui/Picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write-icon FILE.png\n", stderr);
    return 2;
  }
  if (!brisel::ClipboardPicture().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "write-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
