// The first script of the page, right after the program's module: it starts
// decompressing and compiling the module at once, so that the browser
// compiles it on other threads while the page's script makes the terminal.
// The page's script takes the result from window.deretModule: the module,
// or why it could not be loaded.
if (typeof WebAssembly === "object" && typeof DecompressionStream === "function") {
  window.deretModule = new Promise((resolve) => {
    const base64 = document.getElementById("program").textContent;
    const packed = Uint8Array.fromBase64?.(base64) ??
      Uint8Array.from(atob(base64.replace(/\s/g, "")), (c) => c.charCodeAt(0));
    const stream = new Response(packed).body.pipeThrough(new DecompressionStream("gzip"));
    resolve(WebAssembly.compileStreaming(new Response(stream, { headers: { "Content-Type": "application/wasm" } })));
  });
  // The page's script handles a failure; until it runs, it is not an
  // unhandled one.
  window.deretModule.catch(() => {});
}
