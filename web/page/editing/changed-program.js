// A changed program, as the page runs it: the page's side of its run in a
// Worker of its own (workers/program-worker.js), a program for run.js's
// run() as the page's own module is (terminal/module-program.js).  Its
// output goes to the terminal, as the page's own does; its reads wait for
// a line as the page's own do; its pauses are the session's; Ctrl+C and a
// new run end the Worker at once.  It meets the run only through the
// run's host.  This comes with the side file's script, not with the page.
//
// workerScript: the Worker's script, as text (a classic script); wasm:
// the module's bytes; table: its stepping table, or null.

// Each trap the Worker tells, by its kind: what the status says, and the
// status a shell reports for a program ended by the trap's signal (128 +
// SIGSEGV, SIGFPE, SIGABRT, SIGILL).
const TRAPS = {
  stack: ["trapStack", 139],
  divide: ["trapDivide", 136],
  abort: ["trapAbort", 134],
  memory: ["trapMemory", 134],
  other: ["trapOther", 132],
};

export class Unsupported extends Error {
  name = "Unsupported";
  constructor(what) {
    super(`this browser cannot run a changed program: it has no ${what}`);
    this.what = what;
  }
}

export function workerProgram(workerScript, wasm, table) {
  // host: the run's (run.js); resolves to how the program ended, or null
  // once dropped
  function start(host) {
    const url = URL.createObjectURL(new Blob([workerScript], { type: "text/javascript" }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    return new Promise((resolve, reject) => {
      let over = false;
      const end = (settle, value) => {
        if (over) return;
        over = true;
        worker.terminate();
        settle(value);
      };
      host.onEnd((status) => end(resolve, status === null ? null : { status }));
      const send = (message) => {
        if (!over) worker.postMessage(message);
      };

      const output = (fd, bytes) => {
        host.output(bytes, fd === 1);
        host.drawn().then(() => send({ drawn: true }));
      };
      const read = async (size) => {
        if (!host.readable) {
          try {
            await host.untilReadable();
          } catch {
            return; // interrupted or dropped: the run's end has ended it
          }
        }
        if (over) return;
        send({ input: host.read(size) });
      };
      // A batch of pauses: recorded, and the Worker told the way on (with
      // the breakpoints as they are now) once it is taken, or once the
      // pause it stops at is left.
      const pauses = async ({ batch, stops, full }) => {
        const waited = host.session.took(batch, { stops, full });
        if (waited === undefined) {
          send(stops ? { go: host.session.way() } : { taken: host.session.way() });
          return;
        }
        try {
          await waited;
        } catch {
          return; // the run ended at its pause
        }
        send({ go: host.session.way() });
      };

      worker.onmessage = ({ data }) => {
        if (over) return;
        if (data.out !== undefined) output(data.out, data.bytes);
        else if (data.read !== undefined) read(data.read);
        else if (data.pauses) pauses(data.pauses);
        else if (data.exit !== undefined) end(resolve, { status: data.exit });
        else if (data.trap) {
          const { kind, message, line = null } = data.trap;
          const [name, status] = TRAPS[kind] ?? TRAPS.other;
          // with the line where main was
          const where = line ? { name: "trapWhere", values: { line } } : null;
          end(resolve, { status, told: [name, { line, status, message }, where] });
        } else if (data.unsupported) end(reject, new Unsupported(data.unsupported));
        else if (data.failed) end(reject, new Error(data.failed.message));
      };
      worker.onerror = (event) => {
        event.preventDefault?.();
        end(reject, new Error(event.message || "the program's Worker failed"));
      };
      worker.postMessage({ run: { wasm, table, way: host.session?.way() ?? null } });
    });
  }
  return { start };
}
