// Runs deret.wasm as a command line program under node's WASI, on this
// process's own standard streams, so that the end-to-end suite can drive the
// web build's module as it drives the native program:
//
//     node --no-warnings wasi-run.mjs [--trace STEPS.json TRACE.json] deret.wasm [ARGS...]
//
// With --trace it steps through the program as a changed program's Worker
// does (call-stepper.js, with the build's steps.json, every pause kept in
// a record as the page keeps it: record.js) and writes every pause to
// TRACE.json as the record gives it back: its line, the call stack and what
// each call's variables hold there, what std::cout holds, and what the
// program wrote since the pause before.
//
// --no-warnings keeps node's notice that WASI is experimental off standard
// error, which belongs to the program.  The program's exit status is this
// process's; a signal ends both alike, as nothing here handles one.
import { readFile, writeFile } from "node:fs/promises";
import { WASI } from "node:wasi";
import { CallStepper, callHooks } from "../page/stepping/call-stepper.js";
import { Record, encoder } from "../page/stepping/record.js";

// The global process, not an import of node:process: importing it reads
// every property, process.stdin among them, and opening that stream makes
// standard input non-blocking, so the program's read would not wait.
const { argv, env, exit } = process;

const given = argv.slice(2);
const [table, traced] = given[0] === "--trace" ? given.splice(0, 3).slice(1) : [];
const [module, ...args] = given;
if (!module || (table && !traced)) {
  console.error("usage: node --no-warnings wasi-run.mjs [--trace STEPS.json TRACE.json] deret.wasm [ARGS...]");
  exit(2);
}
const wasi = new WASI({ version: "preview1", args: [module, ...args], env, returnOnExit: true });
// The calls at each statement of main, for stepping through it in the
// page, do nothing here unless asked to trace.
const steps = table && JSON.parse(await readFile(table, "utf8"));
const stepper = steps && new CallStepper(steps);
const record = steps && new Record(steps);
const batch = encoder();
let instance = null;
let written = []; // the bytes written to standard output and error since the last batch
// The batch so far into the record, with what was written before it, as
// the Worker posts it before each write.
const flush = () => {
  if (!batch.size) return;
  record.append(batch.take(), Buffer.concat(written).toString("utf8"), 0);
  written = [];
};
const step = (k, frame) => {
  const pause = stepper?.pause(k, frame, { memory: instance.exports.memory, stdout: instance.exports.stdout?.value,
                                           heap: instance.exports.__heap_base?.value });
  if (!pause) return;
  batch.add(pause, stepper.stack);
  if (batch.size >= 1000) flush();
};
const imports = wasi.getImportObject();
if (stepper) {
  const system = imports.wasi_snapshot_preview1;
  const write = system.fd_write;
  system.fd_write = (fd, iovs, count, nwritten) => {
    if (fd === 1 || fd === 2) {
      flush();
      const view = new DataView(instance.exports.memory.buffer);
      for (let n = 0; n < count; n += 1) {
        const base = view.getUint32(iovs + 8 * n, true);
        written.push(Buffer.from(instance.exports.memory.buffer, base, view.getUint32(iovs + 8 * n + 4, true)));
      }
      written = [Buffer.concat(written)]; // copied now: the program reuses its buffer
    }
    return write(fd, iovs, count, nwritten);
  };
}
// (a learner's own functions call deret.enter and deret.leave too)
const deret = { step, ...callHooks(() => stepper) };
({ instance } = await WebAssembly.instantiate(await readFile(module), { ...imports, deret }));
const status = wasi.start(instance);
if (traced) {
  flush();
  const pauses = Array.from({ length: record.length }, (_, n) => {
    const { drawnTo, heldChanged, ...pause } = record.at(n);
    return pause;
  });
  await writeFile(traced, JSON.stringify(pauses));
}
exit(status);
