// The first script of the page, right after the program's module: it
// decompresses the module at once and starts compiling it, so that the
// browser compiles it on other threads while the page's script makes the
// terminal.  The page's script takes the result from window.deretModule:
// the module, or why it could not be loaded.
if (typeof WebAssembly === "object" && typeof DecompressionStream === "function") {
  window.deretModule = (async () => {
    const base64 = document.getElementById("program").textContent;
    const packed = Uint8Array.fromBase64?.(base64) ??
      Uint8Array.from(atob(base64.replace(/\s/g, "")), (c) => c.charCodeAt(0));
    // A stream of this script's own, read here: the whole module is
    // decompressed in the microtasks that follow this script, before the
    // page's script runs.  (Firefox reads a Response's body in tasks of their
    // own, which wait until the page's script has made the terminal.)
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
    return WebAssembly.compile(bytes);
  })();
  // The page's script handles a failure; until it runs, it is not an
  // unhandled one.
  window.deretModule.catch(() => {});
}
