// The page's second script, right after the program's module: it
// decompresses the module at once and starts compiling it, so that the
// browser compiles it on other threads while the page's script sets up the
// run.  The page's script takes the result from window.deretModule: the
// module, or why it could not be loaded.
import { unpack } from "./unpack.js";

if (typeof WebAssembly === "object" && typeof DecompressionStream === "function") {
  window.deretModule = unpack(document.getElementById("program").textContent)
    .then((bytes) => WebAssembly.compile(bytes));
  // The page's script handles a failure; until it runs, it is not an
  // unhandled one.
  window.deretModule.catch(() => {});
}
