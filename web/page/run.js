// A run of the program: its WebAssembly module instantiated with its own
// standard streams, which are the terminal, as at a console; its wait for
// a line of input; its end, with its exit status, or by Ctrl+C (130).  A
// run with a session (stepping.js) is one that steps: the module calls
// deret.step at each statement of main, and the session says where it
// pauses.  The state of a run is kept on <html> for tests and styles:
// data-state, data-exit-status, data-stdout-bytes, data-runs.
import { Fd, WASI, WASIProcExit, wasi } from "@bjorn3/browser_wasi_shim";
import { dropLine } from "./bounded-line.js";
import { page, root } from "./shared.js";
import { say } from "./language.js";
import { fail, setState } from "./controls.js";
import { drawn, master, slave, term } from "./tty.js";

const SIGINT_STATUS = 130; // 128 + SIGINT, as a shell reports Ctrl+C

class Interrupted extends Error {}
class Dropped extends Error {} // for a run that a new one replaces

// The program's standard streams are a terminal, as at a console.
class CharacterDevice extends Fd {
  fd_fdstat_get() {
    return { ret: 0, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
  }
}

class Run {
  constructor(session = null) {
    this.bytes = 0;
    this.waiting = null; // {resolve, reject} while the program waits for input
    this.interrupted = false;
    this.dropped = false;
    this.session = session;
  }

  stdin() {
    return new (class extends CharacterDevice {
      fd_read(size) {
        return { ret: 0, data: new Uint8Array(slave.read(size)) };
      }
    })();
  }

  // Standard output, or with counted false standard error: both go to the
  // terminal, as at a console; only the first counts in data-stdout-bytes.
  output(counted) {
    const run = this;
    return new (class extends CharacterDevice {
      fd_write(data) {
        run.session?.wrote(data);
        slave.write(Array.from(data));
        if (counted) {
          run.bytes += data.length;
          root.dataset.stdoutBytes = String(run.bytes);
        }
        return { ret: 0, nwritten: data.length };
      }
    })();
  }

  // Waits until a line (or an end of input, Ctrl+D) is there to read.
  async untilReadable() {
    await drawn();
    if (this.interrupted) throw new Interrupted();
    if (this.dropped) throw new Dropped();
    if (page.current !== this) return; // the run has failed meanwhile
    setState("reading");
    if (this.session) { // the keys go to the terminal now, and the buttons are hidden
      term.focus();
      if (!this.session.continuing) this.session.reading();
    }
    await new Promise((resolve, reject) => {
      this.waiting = { resolve, reject };
    });
    this.waiting = null;
    if (this.session && root.dataset.state === "reading") say(null); // no longer waiting for a line
    setState("running");
  }

  interrupt() {
    this.interrupted = true;
    this.stopped?.(SIGINT_STATUS);
    if (this.waiting) this.waiting.reject(new Interrupted());
    this.session?.stop(new Interrupted(), true);
  }

  drop() {
    this.dropped = true;
    this.stopped?.(null);
    if (this.waiting) this.waiting.reject(new Dropped());
    this.session?.stop(new Dropped(), false);
  }

  // module: the compiled module; or a program that runs elsewhere (a
  // changed one, in a Worker), whose start(run) gives its exit status, or
  // null once dropped, and may set run.stopped(status), called as the run
  // is interrupted or dropped, and run.told, what the status says at its end.
  async start(module) {
    if (module.start) return module.start(this);
    const shim = new WASI(["deret"], [], [this.stdin(), this.output(true), this.output(false)]);
    const imports = { ...shim.wasiImport };
    const read = imports.fd_read;
    imports.fd_read = (fd, iovs, count, nread) => {
      if (fd !== 0 || slave.readable) return read(fd, iovs, count, nread);
      return this.untilReadable().then(() => read(fd, iovs, count, nread));
    };
    // Loaded here, not at the top: it extends WebAssembly.Instance as it
    // loads, which in a browser without WebAssembly would stop the page.
    const Asyncify = await import("asyncify-wasm");
    // The module calls deret.step at each statement of main, for stepping
    // through it; a run that does not step goes straight on.
    let exports = null;
    const step = (k, frame) => this.session?.step(k, frame, exports);
    const instance = await Asyncify.instantiate(module, { wasi_snapshot_preview1: imports, deret: { step } });
    exports = { memory: instance.exports.memory, stdout: instance.exports.stdout?.value };
    shim.inst = instance;
    try {
      await instance.exports._start();
      return 0;
    } catch (error) {
      if (error instanceof WASIProcExit) return error.code;
      if (error instanceof Interrupted) return SIGINT_STATUS;
      if (error instanceof Dropped) return null;
      throw error;
    }
  }
}

slave.onReadable(() => page.current?.waiting?.resolve());
slave.onSignal((signal) => {
  if (signal === "SIGINT") page.current?.interrupt();
});

// A run of the program; with a session, one that pauses before each line
// of main.  A run still going (waiting, or paused) is dropped.
export async function run(module, session = null) {
  page.current?.drop();
  const runs = Number(root.dataset.runs || 0) + 1;
  say(null);
  if (runs > 1) { // what the last run left: its screen, whole lines, and a line begun
    term.reset();
    while (slave.readable) slave.read();
    dropLine(master);
  }
  term.options.disableStdin = false;
  if (!session) term.focus();
  const thisRun = page.current = new Run(session);
  setState("running", { runs, stdoutBytes: 0 });
  root.removeAttribute("data-exit-status");
  let code;
  try {
    code = await thisRun.start(module);
  } catch (error) {
    if (page.current !== thisRun) return;
    page.current = null;
    fail("stopped", { error });
    return;
  }
  if (page.current !== thisRun || code === null) return; // dropped, for a new run or none
  await drawn();
  if (page.current !== thisRun) return;
  page.current = null;
  if (root.dataset.state === "error") return;
  // Nothing runs now to read what is typed: there is no shell behind it.
  term.options.disableStdin = true;
  setState("exited", { exitStatus: code });
  say(...(thisRun.told ?? [code === SIGINT_STATUS ? "interrupted" : "exited", { status: code }]));
}
