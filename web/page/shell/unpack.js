// The bytes of a gzip-compressed text in base64, as the page carries its
// module and its later part.  They are decompressed from a stream of this
// module's own and read to the end here, which takes microtasks alone: begun
// from a script, the whole is decompressed before the next script runs.
// (Firefox reads a Response's body in tasks of their own, which wait until
// the page's script has made the terminal.)
export async function unpack(base64) {
  const packed = Uint8Array.fromBase64?.(base64) ??
    Uint8Array.from(atob(base64.replace(/\s/g, "")), (c) => c.charCodeAt(0));
  const reader = new ReadableStream({
    start(controller) {
      controller.enqueue(packed);
      controller.close();
    },
  }).pipeThrough(new DecompressionStream("gzip")).getReader();
  const chunks = [];
  for (let read = await reader.read(); !read.done; read = await reader.read()) chunks.push(read.value);
  const bytes = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
