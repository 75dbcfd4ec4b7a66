// The learner's program in a Worker of its own, made by the page from a
// blob: URL, so that an endless loop never holds the page and
// worker.terminate() ends it at once.  It gets standard input, output and
// error, the clock and random numbers; every other call of the system
// interface fails (no files, no environment).  A read of standard input
// with nothing typed waits for the page's next message, in one of two ways:
//
// - "jspi": fd_read is a WebAssembly.Suspending function, and _start runs
//   through WebAssembly.promising: the module is run as linked.
// - "asyncify": the module is first rewritten by binaryen's asyncify pass
//   to unwind and rewind its
//   stack around fd_read, and is run with asyncify-wasm (self.Asyncify); the
//   Worker's script carries binaryen's build before this one, which makes
//   self.binaryenReady.
//
// Messages from the page: { run: { wasm, mode } }, then { input: bytes }, or
// { input: null } for the end of input.  To the page: { out: fd, bytes },
// { reading: true } when the program waits, { exit: status, times }, { failed }.
const SUCCESS = 0, BADF = 8, NOSYS = 52, SPIPE = 70;
class Exit extends Error {
  constructor(status) { super(`exit ${status}`); this.status = status; }
}

let memory = null;
const view = () => new DataView(memory.buffer);
const pending = []; // typed bytes not read yet
let ended = false; // the page has said there is no more input
let wake = null; // resolves the read that waits

const iovecs = (iovs, count) => Array.from({ length: count }, (_, n) =>
  new Uint8Array(memory.buffer, view().getUint32(iovs + 8 * n, true), view().getUint32(iovs + 8 * n + 4, true)));

function readNow(iovs, count, nread) {
  let done = 0;
  for (const into of iovecs(iovs, count)) {
    let at = 0;
    while (at < into.length && pending.length) {
      const chunk = pending[0];
      const taken = Math.min(chunk.length, into.length - at);
      into.set(chunk.subarray(0, taken), at);
      at += taken;
      if (taken === chunk.length) pending.shift(); else pending[0] = chunk.subarray(taken);
    }
    done += at;
    if (at < into.length) break;
  }
  view().setUint32(nread, done, true);
  return SUCCESS;
}

function read(fd, iovs, count, nread) {
  if (fd !== 0) return BADF;
  if (pending.length || ended) return readNow(iovs, count, nread);
  postMessage({ reading: true });
  return untilInput().then(() => readNow(iovs, count, nread));
}

// Until something is typed or input ends: a read of nothing would be taken
// as the end of input.
async function untilInput() {
  while (!pending.length && !ended) await new Promise((resolve) => { wake = resolve; });
}

const system = {
  fd_write(fd, iovs, count, nwritten) {
    if (fd !== 1 && fd !== 2) return BADF;
    const parts = iovecs(iovs, count);
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    parts.reduce((at, part) => (bytes.set(part, at), at + part.length), 0);
    view().setUint32(nwritten, bytes.length, true); // before the bytes go to the page, and are gone here
    postMessage({ out: fd, bytes }, [bytes.buffer]);
    return SUCCESS;
  },
  fd_fdstat_get(fd, at) {
    if (fd > 2) return BADF;
    new Uint8Array(memory.buffer, at, 24).fill(0);
    view().setUint8(at, 2); // a character device, as a terminal is
    view().setBigUint64(at + 8, 0xffffffffn, true);
    return SUCCESS;
  },
  fd_seek: (fd) => (fd > 2 ? BADF : SPIPE),
  fd_close: () => BADF,
  fd_prestat_get: () => BADF, // no folder is open to the program
  args_sizes_get(argc, size) {
    view().setUint32(argc, 1, true);
    view().setUint32(size, 5, true);
    return SUCCESS;
  },
  args_get(argv, buffer) {
    view().setUint32(argv, buffer, true);
    new Uint8Array(memory.buffer, buffer, 5).set([109, 97, 105, 110, 0]); // "main"
    return SUCCESS;
  },
  environ_sizes_get(count, size) {
    view().setUint32(count, 0, true);
    view().setUint32(size, 0, true);
    return SUCCESS;
  },
  environ_get: () => SUCCESS,
  clock_time_get(id, precision, at) {
    const ns = id === 0 ? BigInt(Date.now()) * 1_000_000n : BigInt(Math.round(performance.now() * 1e6));
    view().setBigUint64(at, ns, true);
    return SUCCESS;
  },
  clock_res_get(id, at) {
    view().setBigUint64(at, 1000n, true);
    return SUCCESS;
  },
  random_get(at, length) {
    for (let from = 0; from < length; from += 65536) {
      crypto.getRandomValues(new Uint8Array(memory.buffer, at + from, Math.min(65536, length - from)));
    }
    return SUCCESS;
  },
  proc_exit(status) { throw new Exit(status); },
  sched_yield: () => SUCCESS,
};

// The module's imports: the ones above, every other call of the system
// interface failing with ENOSYS
function importsOf(module, fd_read) {
  const wasi = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from !== "wasi_snapshot_preview1") throw new Error(`the program needs ${from}.${name}`);
    wasi[name] = name === "fd_read" ? fd_read : system[name] ?? (() => NOSYS);
  }
  return { wasi_snapshot_preview1: wasi };
}

function asyncified(wasm, times) {
  let start = performance.now();
  const module = binaryen.readBinary(wasm);
  binaryen.setPassArgument("asyncify-imports", "wasi_snapshot_preview1.fd_read");
  module.runPasses(["asyncify"]);
  const bytes = module.emitBinary();
  module.dispose();
  times.asyncify = Math.round(performance.now() - start);
  times.asyncifiedBytes = bytes.length;
  return bytes;
}

async function run({ wasm, mode }) {
  const times = { bytes: wasm.length };
  let start = performance.now();
  if (mode === "asyncify") {
    self.binaryen = await self.binaryenReady;
    times.binaryenReady = Math.round(performance.now() - start);
  }
  const bytes = mode === "asyncify" ? asyncified(wasm, times) : wasm;
  const module = await WebAssembly.compile(bytes);
  let instance;
  if (mode === "jspi") {
    instance = await WebAssembly.instantiate(module, importsOf(module, new WebAssembly.Suspending(read)));
  } else {
    instance = await Asyncify.instantiate(module, importsOf(module, read));
  }
  memory = instance.exports.memory;
  times.ready = Math.round(performance.now() - start);
  start = performance.now();
  let status = 0;
  try {
    await (mode === "jspi" ? WebAssembly.promising(instance.exports._start) : instance.exports._start)();
  } catch (error) {
    if (!(error instanceof Exit)) throw error;
    status = error.status;
  }
  times.run = Math.round(performance.now() - start);
  postMessage({ exit: status, times });
}

self.onmessage = ({ data }) => {
  if (data.run) {
    run(data.run).catch((error) => postMessage({ failed: String(error.stack ?? error) }));
    return;
  }
  if (data.input) pending.push(data.input); else ended = true;
  const woken = wake;
  wake = null;
  woken?.();
};
