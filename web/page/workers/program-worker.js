// The learner's changed program, in a Worker of its own that the page makes
// from a blob: URL (a classic script: a module Worker does not start from
// a file:// page in Chromium), so that an endless loop never holds the
// page, and terminate() ends it at once.  The module runs as it was linked,
// through JSPI: a read of standard input with nothing typed, a pause of a
// stepping run and a flood of output each suspend it until the page
// answers.  editing/changed-program.js is the page's side of it.
//
// From the page:
//   { run: { wasm, table, way } }  the module; the stepping table (or
//       null), which gives each step call's line even when it does not
//       step; way: where a stepping run stops first (WorkerSession.way()),
//       or null for a run that does not step
//   { input: bytes }      what the read that asked gets (empty: end of input)
//   { taken: way }        the page has recorded a batch of pauses; the way
//       on as it is now, of which the breakpoints count (they may have changed)
//   { go: way }           on from the pause the run stopped at, that way
//   { drawn: true }       the page has drawn the oldest output not yet drawn
// To the page:
//   { out: fd, bytes }, { read: size },
//   { pauses: { batch, stops, full } } the pauses made since the last
//       batch (record.js's encoder), the run waiting at the last with stops,
//       or, with full, recording no more,
//   { exit: status }, { trap: { kind, message, line } },
//   { unsupported: "jspi" } (at once, in a browser without JSPI),
//   { failed: { message } } (the module could not be run at all)
//
// The program gets standard input, output and error, as a terminal's
// character devices; the clock and random numbers; arguments ["main"] and
// no environment.  Every other call of the system interface fails: no
// files are open to it (EBADF), the rest is not there (ENOSYS).
import { CallStepper, callHooks } from "../stepping/call-stepper.js";
import { encoder } from "../stepping/record.js";
import { stops } from "../stepping/goal.js";

const SUCCESS = 0, BADF = 8, NOSYS = 52, SPIPE = 70;
// bytes of output sent and not drawn, at most, before a write waits: more
// keeps the page's thread busy between frames with a flood of short lines
const UNDRAWN = 8 * 1024;
const PAGE = 65536; // bytes of a page of WebAssembly memory

class Exit extends Error {
  constructor(status) { super(`exit ${status}`); this.status = status; }
}

let memory = null;
const view = () => new DataView(memory.buffer);
const iovecs = (iovs, count) => Array.from({ length: count }, (_, n) =>
  new Uint8Array(memory.buffer, view().getUint32(iovs + 8 * n, true), view().getUint32(iovs + 8 * n + 4, true)));

// The page's answers: each message the worker waits for comes to the one
// waiting for it.
const waiting = { input: null, go: null, drawn: null, taken: null };
const answered = (kind) => new Promise((resolve) => { waiting[kind] = resolve; });

// Standard input: each read with nothing left asks the page, which answers
// with what the terminal has, at most size bytes, once it has any (or the
// end of input, as nothing).
let left = new Uint8Array(0); // what the page gave beyond what a read took
async function read(fd, iovs, count, nread) {
  if (fd !== 0) return BADF;
  if (!left.length) {
    const size = iovecs(iovs, count).reduce((sum, into) => sum + into.length, 0);
    sendPauses();
    // a pause asked for by its number and not reached is given up, as the page gives it up
    if (typeof way?.goal === "number") way.goal = null;
    postMessage({ read: size });
    left = await answered("input");
  }
  let done = 0;
  for (const into of iovecs(iovs, count)) { // memory may have grown meanwhile: read anew
    const taken = Math.min(into.length, left.length);
    into.set(left.subarray(0, taken));
    left = left.subarray(taken);
    done += taken;
    if (taken < into.length) break;
  }
  view().setUint32(nread, done, true);
  return SUCCESS;
}

// Output, sent as it is written.  The page tells when it has drawn each
// write ({drawn}, one for each, in order); past UNDRAWN bytes sent and not
// drawn, a write waits, so that a flood of output never outruns the page.
const undrawn = []; // the sizes of the writes sent and not drawn, oldest first
let undrawnBytes = 0;
let stderrTail = ""; // the end of what went to standard error, for a trap's cause
function write(fd, iovs, count, nwritten) {
  if (fd !== 1 && fd !== 2) return BADF;
  const parts = iovecs(iovs, count);
  const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (bytes.set(part, at), at + part.length), 0);
  view().setUint32(nwritten, bytes.length, true);
  if (fd === 2) stderrTail = (stderrTail + new TextDecoder().decode(bytes.subarray(-256))).slice(-256);
  if (!bytes.length) return SUCCESS;
  undrawn.push(bytes.length);
  undrawnBytes += bytes.length;
  sendPauses(); // each pause's output comes after it
  postMessage({ out: fd, bytes }, [bytes.buffer]);
  return undrawnBytes <= UNDRAWN ? SUCCESS : untilDrawn().then(() => SUCCESS);
}
async function untilDrawn() {
  while (undrawnBytes > UNDRAWN) await answered("drawn");
}
function drawnOne() {
  undrawnBytes -= undrawn.shift() ?? 0;
  const woken = waiting.drawn;
  waiting.drawn = null;
  woken?.();
}

const system = {
  fd_write: write,
  fd_fdstat_get(fd, at) {
    if (fd > 2) return BADF;
    // A character device with no rights to seek or tell, which the C
    // library takes for a terminal (isatty): standard output is then line
    // buffered, as at a console and in the page's own run.
    new Uint8Array(memory.buffer, at, 24).fill(0);
    view().setUint8(at, 2);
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
    // 0: the time of day; the others (the monotonic clock, the process's
    // and the thread's time): the time since the Worker began
    const ns = id === 0 ? BigInt(Date.now()) * 1_000_000n : BigInt(Math.round(performance.now() * 1e6));
    view().setBigUint64(at, ns, true);
    return SUCCESS;
  },
  clock_res_get(id, at) {
    view().setBigUint64(at, id === 0 ? 1_000_000n : 1000n, true);
    return SUCCESS;
  },
  random_get(at, length) {
    for (let from = 0; from < length; from += 65536) { // getRandomValues fills 64 KiB at most
      crypto.getRandomValues(new Uint8Array(memory.buffer, at + from, Math.min(65536, length - from)));
    }
    return SUCCESS;
  },
  proc_exit(status) { throw new Exit(status); },
  sched_yield: () => SUCCESS,
};

// Stepping: deret.step(k, frame) at each statement of the program's
// functions.  The last call's k tells the line where it was when a trap
// came; in a stepping run, the CallStepper says where that makes a pause.
// The pauses go to the page in batches, without waiting for it, but for
// the pause where the way the page gave says the run stops, which waits
// for {go}; a batch goes at the latest before the program's output, a read
// and its end, so that the page has every pause before what came after it.
const BATCH = 4096; // pauses at most in a batch
const AHEAD = 4; // batches at most sent and not yet taken, before the run waits for the page
let stepper = null; // while pausing
let way = null; // where the run stops: the page's, as WorkerSession.way() gives it, with breaks a Set
let batch = null;
let made = 0; // the pauses made
let untaken = 0;
let table = null;
let lastStep = null;
let exports = null; // what the Stepper reads: { memory, stdout, heap (where blocks from new begin) }
const goOn = (given) => {
  way = { ...given, breaks: new Set(given.breaks) };
  if (way.continuing) stepper = null;
};
function step(k, frame) {
  lastStep = k;
  if (!stepper) return undefined;
  const pause = stepper.pause(k, frame, exports);
  if (!pause) return undefined;
  if (made >= way.most || batch.bytes >= way.bytes) { // the record is full: no more pauses
    stepper = null;
    sendPauses({ full: true });
    return undefined;
  }
  batch.add(pause, stepper.stack);
  made += 1;
  if (stops(way.goal, pause, made, way.breaks)) {
    sendPauses({ stops: true });
    return answered("go").then(goOn);
  }
  if (batch.size < BATCH) return undefined;
  sendPauses();
  return untaken > AHEAD ? untilTaken() : undefined;
}
function sendPauses(flags = {}) {
  if (!batch?.size && !flags.full) return;
  const taken = batch.take();
  postMessage({ pauses: { batch: taken, ...flags } }, [taken.words.buffer, taken.lines.buffer, taken.depths.buffer,
                                                       taken.ends.buffer]);
  if (!flags.stops) untaken += 1;
}
async function untilTaken() {
  while (untaken > AHEAD) await answered("taken");
}
function takenOne(given) {
  untaken -= 1;
  // the breakpoints as they are now; the goal changes only with {go} (a
  // read may have given up a pause asked for since the page sent this)
  if (stepper) way.breaks = new Set(given.breaks);
  const woken = waiting.taken;
  waiting.taken = null;
  woken?.();
}

// deret.enter, deret.parameter and deret.leave, as a learner's own
// function is called and returns: the Stepper keeps the call stack.
const calls = callHooks(() => stepper);

// The parts of a module's bytes: { id, name (of a custom one), start, end
// (of its contents), head (where its id is) }.
function uleb(bytes, at) {
  let value = 0, shift = 0, byte;
  do {
    byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return [value, at];
}
function sections(bytes) {
  const found = [];
  for (let at = 8; at < bytes.length;) {
    const head = at;
    const id = bytes[at++];
    let size;
    [size, at] = uleb(bytes, at);
    let name = null;
    if (id === 0) {
      const [length, from] = uleb(bytes, at);
      name = new TextDecoder().decode(bytes.subarray(from, from + length));
    }
    found.push({ id, name, head, start: at, end: at + size });
    at += size;
  }
  return found;
}
const ulebBytes = (value) => {
  const out = [];
  do {
    let byte = value & 0x7f;
    value = Math.floor(value / 128);
    if (value) byte |= 0x80;
    out.push(byte);
  } while (value);
  return out;
};

// The module's largest memory, in bytes (null: none given), from its
// memory section.
function memoryMaximum(bytes) {
  const section = sections(bytes).find(({ id }) => id === 5);
  if (!section) return null;
  let [count, at] = uleb(bytes, section.start);
  if (count < 1) return null;
  const flags = bytes[at++];
  if (flags !== 1) return null; // no maximum (0), or a kind this does not know
  let maximum;
  [, at] = uleb(bytes, at);
  [maximum] = uleb(bytes, at);
  return maximum * PAGE;
}

// The module with its stack pointer exported as __stack_pointer, so that a
// trap can tell a stack that ran out: linked with the stack first, a stack
// that grows past its bottom takes the stack pointer below 0, where every
// access traps as out of bounds.  LLD gives the stack pointer the first
// global, mutable i32, named __stack_pointer in the name section; a module
// laid out otherwise is run as it is.
function withStackPointer(bytes) {
  const all = sections(bytes);
  const imports = all.find(({ id }) => id === 2);
  const globals = all.find(({ id }) => id === 6);
  const exported = all.find(({ id }) => id === 7);
  if (!globals || !exported || importsGlobal(bytes, imports)) return bytes;
  const [count, at] = uleb(bytes, globals.start);
  if (count < 1 || bytes[at] !== 0x7f || bytes[at + 1] !== 1) return bytes;
  const names = all.find(({ id, name }) => id === 0 && name === "name");
  if (names && globalName(bytes, names, 0) !== "__stack_pointer") return bytes;
  const [exports, first] = uleb(bytes, exported.start);
  const name = new TextEncoder().encode("__stack_pointer");
  const entries = bytes.subarray(first, exported.end);
  // the export is already there: look for its name among the entries
  if (new TextDecoder().decode(entries).includes("__stack_pointer")) return bytes;
  const contents = [...ulebBytes(exports + 1), ...entries, ...ulebBytes(name.length), ...name, 3, 0];
  const section = [7, ...ulebBytes(contents.length), ...contents];
  const out = new Uint8Array(exported.head + section.length + (bytes.length - exported.end));
  out.set(bytes.subarray(0, exported.head));
  out.set(section, exported.head);
  out.set(bytes.subarray(exported.end), exported.head + section.length);
  return out;
}
function importsGlobal(bytes, imports) {
  if (!imports) return false;
  let [count, at] = uleb(bytes, imports.start);
  for (; count > 0; count--) {
    for (let names = 0; names < 2; names++) {
      const [length, from] = uleb(bytes, at);
      at = from + length;
    }
    const kind = bytes[at++];
    if (kind === 3) return true;
    if (kind === 0) [, at] = uleb(bytes, at); // a function: its type
    else if (kind === 1) { at += 1; at = limits(bytes, at); } // a table: its type and limits
    else if (kind === 2) at = limits(bytes, at); // a memory
    else return true; // a kind this does not know: take it as one
  }
  return false;
}
function limits(bytes, at) {
  const flags = bytes[at++];
  [, at] = uleb(bytes, at);
  if (flags & 1) [, at] = uleb(bytes, at);
  return at;
}
// A global's name from the name section's global names (subsection 7)
function globalName(bytes, names, index) {
  let [, at] = uleb(bytes, names.start); // past the section's own name
  at += 4; // "name"
  while (at < names.end) {
    const kind = bytes[at++];
    let size;
    [size, at] = uleb(bytes, at);
    if (kind === 7) {
      let [count, from] = uleb(bytes, at);
      for (; count > 0; count--) {
        let number, length;
        [number, from] = uleb(bytes, from);
        [length, from] = uleb(bytes, from);
        if (number === index) return new TextDecoder().decode(bytes.subarray(from, from + length));
        from += length;
      }
      return null;
    }
    at += size;
  }
  return null;
}

// What kind of trap an error is, by what the engines say of it (Chromium
// and Firefox word their messages differently): the engine's own stack
// exhausted, or an access out of bounds with the module's stack pointer
// at its bottom, is a stack that ran out; wasi-libc's abort() is an
// `unreachable` in the function abort, and a memory that new or malloc()
// could not grow ends there too, with memory at its bound (or the C++
// library's word for it on standard error).
const STACK_BOTTOM = 4096; // a stack pointer this low, at a trap out of bounds: the stack ran out
function trapKind(error, stackPointer, maximum) {
  const message = String(error?.message ?? error);
  if (error instanceof RangeError && /call stack/i.test(message)) return "stack"; // Chromium's own stack
  if (/too much recursion/i.test(message)) return "stack"; // Firefox's
  if (!(error instanceof WebAssembly.RuntimeError)) return "other";
  if (/out of bounds/i.test(message) && !/table/i.test(message) && stackPointer !== null &&
      stackPointer < STACK_BOTTOM) return "stack";
  if (/divide by zero|division by zero/i.test(message)) return "divide";
  if (/unreachable/i.test(message) && topFunction(error) === "abort") {
    // abort() after new found no memory: the memory is near its bound,
    // or the C++ library said why it gave up
    const grown = memory?.buffer.byteLength ?? 0;
    if (/bad_alloc/.test(stderrTail) || (maximum !== null && grown > maximum - maximum / 8)) return "memory";
    return "abort";
  }
  return "other";
}
// The name of the WebAssembly function where the error came, from the
// error's stack: Chromium writes "at NAME (wasm://wasm/...:wasm-function[N]:0x...)",
// Firefox "NAME@...wasm-function[N]:0x...".
function topFunction(error) {
  for (const line of String(error?.stack ?? "").split("\n")) {
    if (!line.includes("wasm-function[")) continue;
    const named = /^\s*at\s+(?:[^\s(]*\.)?([^\s.(]+)\s+\(/.exec(line) ?? /^(?:[^@]*\.)?([^@.]+)@/.exec(line);
    return named ? named[1] : null;
  }
  return null;
}

async function run({ wasm, table: given, way: first }) {
  table = given ?? null;
  const bytes = withStackPointer(wasm);
  const maximum = memoryMaximum(wasm);
  let instance;
  try {
    const module = await WebAssembly.compile(bytes);
    const imports = { wasi_snapshot_preview1: {}, deret: { step: new WebAssembly.Suspending(step), ...calls } };
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      if (from === "deret" && name in imports.deret) continue;
      if (from !== "wasi_snapshot_preview1") throw new Error(`the program needs ${from}.${name}`);
      imports.wasi_snapshot_preview1[name] = name === "fd_read" ? new WebAssembly.Suspending(read)
        : name === "fd_write" ? new WebAssembly.Suspending(write) : system[name] ?? (() => NOSYS);
    }
    instance = await WebAssembly.instantiate(module, imports);
  } catch (error) {
    postMessage({ failed: { message: String(error?.message ?? error) } });
    return;
  }
  memory = instance.exports.memory;
  exports = { memory, stdout: instance.exports.stdout?.value, heap: instance.exports.__heap_base?.value };
  if (first && table) {
    stepper = new CallStepper(table);
    batch = encoder();
    goOn(first);
  }
  try {
    await WebAssembly.promising(instance.exports._start)();
    sendPauses();
    postMessage({ exit: 0 });
  } catch (error) {
    sendPauses();
    if (error instanceof Exit) {
      postMessage({ exit: error.status });
      return;
    }
    const pointer = instance.exports.__stack_pointer?.value ?? null;
    const line = table && lastStep !== null ? table.steps[lastStep]?.[0] ?? null : null;
    postMessage({ trap: { kind: trapKind(error, pointer, maximum), message: String(error?.message ?? error), line } });
  }
}

const jspi = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function";
if (!jspi) postMessage({ unsupported: "jspi" });

self.onmessage = ({ data }) => {
  if (data.run) {
    if (jspi) run(data.run).catch((error) => postMessage({ failed: { message: String(error?.stack ?? error) } }));
    return;
  }
  if (data.drawn) {
    drawnOne();
    return;
  }
  if (data.taken) {
    takenOne(data.taken);
    return;
  }
  const kind = data.input ? "input" : data.go ? "go" : null;
  if (!kind) return;
  const woken = waiting[kind];
  waiting[kind] = null;
  woken?.(data[kind]);
};
