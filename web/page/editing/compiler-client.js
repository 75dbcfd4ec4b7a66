// The compiler, as the page meets it: Clang and LLD, compiled to
// WebAssembly, in a Worker of their own (compiler-worker.js), made from the
// side file's script and handed the side file's other files, which it
// unpacks and loads at once, so that the first compile finds it ready.
// Its progress, loading and compiling, goes to progress({ phase, done,
// total }).
import { unpack } from "../shell/unpack.js";

// A compile that was stopped; its message says why ("stopped", "bound").
export class Stopped extends Error {}

// The side file's scripts, which the compiler is not handed.
const SCRIPTS = new Set(["editing.js", "compiler-worker.js", "program-worker.js"]);

// The compiler, started from the side file's entries (name: base64 of
// gzip): a promise of the Compiler, loading.
export function startCompiler(entries, progress) {
  const files = Object.fromEntries([...entries].filter(([name]) => !SCRIPTS.has(name)));
  return unpack(entries.get("compiler-worker.js"))
    .then((bytes) => new Compiler(new TextDecoder().decode(bytes), files, progress));
}

export class Compiler {
  constructor(script, files, progress) {
    const url = URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
    this.worker = new Worker(url); // a classic Worker: a module one cannot start from file://
    URL.revokeObjectURL(url);
    this.progress = progress;
    this.asked = new Map(); // id: { resolve, reject }
    this.broken = null; // why the compiler cannot work, once it has failed
    this.next = 0;
    this.ready = new Promise((resolve) => { this.loaded = resolve; });
    this.worker.onmessage = ({ data }) => this.heard(data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(event.message || "the compiler's Worker failed");
    };
    this.worker.postMessage({ files });
  }

  heard(data) {
    if (data.progress) this.progress(data.progress);
    else if (data.ready) this.loaded(data.ready);
    else if (data.broken) this.fail(data.broken.message, data.broken.log);
    else {
      const result = data.compiled ?? data.failed;
      const asked = this.asked.get(result.id);
      this.asked.delete(result.id);
      asked?.resolve(data);
    }
  }

  // The compiler fails, or is stopped (Stopped): the Worker ends, and every
  // compile asked of it fails so; log is what the compiler said before.
  fail(message, log = "", Failure = Error) {
    this.broken = message;
    this.worker.terminate();
    for (const { reject } of this.asked.values()) reject(Object.assign(new Failure(message), { log }));
    this.asked.clear();
  }

  // Stops whatever it is doing at once: why, "stopped" (the learner's Stop)
  // or "bound" (a compile that took too long).
  stop(why) {
    this.fail(why, "", Stopped);
  }

  // { compiled: { wasm, table, diagnostics, log } } or { failed: {
  // diagnostics, log } }; rejected where the compiler itself fails.
  compile(source) {
    if (this.broken) return Promise.reject(new Error(this.broken));
    const id = (this.next += 1);
    return new Promise((resolve, reject) => {
      this.asked.set(id, { resolve, reject });
      this.worker.postMessage({ compile: { id, source } });
    });
  }
}
