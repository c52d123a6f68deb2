// A shared library that is no server: it has none of the entry points.
extern "C" __attribute__((visibility("default"))) int PlainLibraryAnswer() {
  return 42;
}
