// What std::cout holds and has not yet written, read from the module's
// memory: the bytes in the C library's buffer for standard output, from
// where the buffer starts to where its next byte will go.  The module
// exports stdout's address (a pointer to the FILE); the build found, and
// checked, where in the FILE those two pointers lie (web/tools/
// stdout-layout.mjs), and gives them in its table as { base, end }, byte
// offsets into the FILE.
const MOST = 1 << 16; // more than any stdio buffer holds

// The held bytes, or null where the pointers make no buffer that lies in
// memory (which a FILE laid out as the build found never gives).
export function heldBytes(memory, stdout, layout) {
  const view = new DataView(memory.buffer);
  const word = (at) => (at >= 0 && at + 4 <= view.byteLength ? view.getUint32(at, true) : null);
  const file = word(stdout);
  if (file === null) return null;
  const base = word(file + layout.base);
  const end = word(file + layout.end);
  if (base === null || end === null || end < base || end - base > MOST || end > view.byteLength) return null;
  return new Uint8Array(memory.buffer, base, end - base).slice();
}

// The same as text, as the terminal would show it.
const decoder = new TextDecoder();
export function heldText(memory, stdout, layout) {
  const bytes = heldBytes(memory, stdout, layout);
  return bytes && decoder.decode(bytes);
}
