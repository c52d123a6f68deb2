// Source files on disk are Windows-1251 text, as the command reads them; a file that is valid
// UTF-8 is read as UTF-8.

let table = null; // character -> Windows-1251 byte, for the bytes 80h..FFh

function encodingTable() {
  if (table) return table;
  table = new Map();
  const decoder = new TextDecoder("windows-1251");
  for (let b = 0x80; b <= 0xff; ++b) table.set(decoder.decode(new Uint8Array([b])), b);
  return table;
}

export function decodeSource(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1251").decode(bytes);
  }
}

// The text as Windows-1251 with CR LF line ends; as UTF-8 when it has a character that the code
// page lacks (nothing is lost either way).
export function encodeSource(text) {
  const crlf = text.replace(/\r?\n/g, "\r\n");
  const codes = encodingTable();
  const bytes = new Uint8Array(crlf.length);
  let i = 0;
  for (const ch of crlf) {
    const code = ch.charCodeAt(0) < 0x80 && ch.length === 1 ? ch.charCodeAt(0) : codes.get(ch);
    if (code === undefined) return new TextEncoder().encode(crlf);
    bytes[i++] = code;
  }
  return bytes.subarray(0, i);
}
