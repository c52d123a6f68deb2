// The compiler core (library/driver/CoreApi.h) as Emscripten builds it, seen from JavaScript.

// How the source bytes are read: BriselSourceEncoding.
export const SOURCE_1251 = 0;
export const SOURCE_UTF8 = 1;

// BriselResult and BriselDiagnostic hold only 32-bit fields in wasm32, in this order.
const RESULT_WORDS = 8;
const DIAGNOSTIC_WORDS = 6;

// Wraps an instance that createBriselCore() made: compile(bytes, encoding) gives
// { code, line, output: Uint8Array, listing: string,
//   diagnostics: [{ code, line, column, file, message, note }] }, a note explaining the problem before it.
export function wrapCore(core) {
  function words(pointer, count) {
    return Array.from(new Uint32Array(core.HEAPU8.buffer, pointer, count));
  }
  // Straight from the bytes: UTF8ToString would first look for a terminating zero byte by byte.
  const decoder = new TextDecoder();
  function text(pointer, size) {
    return decoder.decode(core.HEAPU8.subarray(pointer, pointer + size));
  }
  function compile(bytes, encoding = SOURCE_UTF8) {
    const source = core._malloc(Math.max(bytes.length, 1));
    if (source === 0) throw new Error("the core has no memory left for the source");
    core.HEAPU8.set(bytes, source);
    const pointer = core._brisel_compile(source, bytes.length, encoding);
    core._free(source);
    if (pointer === 0) throw new Error("the core could not compile (out of memory)");
    try {
      const [code, line, output, outputSize, listing, listingSize, list, count] =
        words(pointer, RESULT_WORDS);
      const diagnostics = [];
      for (let i = 0; i < count; ++i) {
        const [dCode, dLine, dColumn, file, message, note] =
          words(list + 4 * DIAGNOSTIC_WORDS * i, DIAGNOSTIC_WORDS);
        diagnostics.push({
          code: dCode | 0,
          line: dLine | 0,
          column: dColumn | 0,
          file: core.UTF8ToString(file),
          message: core.UTF8ToString(message),
          note: note !== 0,
        });
      }
      return {
        code: code | 0,
        line: line | 0,
        output: core.HEAPU8.slice(output, output + outputSize),
        listing: text(listing, listingSize),
        diagnostics,
      };
    } finally {
      core._brisel_free_result(pointer);
    }
  }
  return { compile };
}
