// The page's side of a changed program's run in a Worker of its own
// (program-worker.js): what run.js's Run does for the page's own module,
// with the module in the Worker.  Its output goes to the terminal, as the
// page's own does; its reads wait for a line as the page's own do; its
// pauses are the session's; Ctrl+C and a new run end the Worker at once.
// This comes with the side file's script, not with the page: all it uses
// of the page is given to it.
//
// workerScript: the Worker's script, as text (a classic script); wasm:
// the module's bytes; table: its stepping table, or null; slave: the
// terminal's end that the program meets (xterm-pty's); root: the element
// whose data-stdout-bytes counts standard output; drawn(): resolves once
// all that was written to the terminal has been drawn.
// The status a shell reports for a program ended by each trap's signal:
// 128 + SIGABRT, SIGFPE, SIGSEGV, SIGILL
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

export function workerProgram(workerScript, wasm, table, { slave, root, drawn }) {
  // run: run.js's Run; resolves to the exit status, or null once dropped
  function start(run) {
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
      run.stopped = (status) => end(resolve, status);
      const send = (message) => {
        if (!over) worker.postMessage(message);
      };

      const output = (fd, bytes) => {
        run.session?.wrote(bytes);
        slave.write(Array.from(bytes));
        if (fd === 1) {
          run.bytes += bytes.length;
          root.dataset.stdoutBytes = String(run.bytes);
        }
        drawn().then(() => send({ drawn: true }));
      };
      const read = async (size) => {
        if (!slave.readable) {
          try {
            await run.untilReadable();
          } catch {
            return; // interrupted or dropped: run.stopped has ended it
          }
        }
        if (over) return;
        send({ input: new Uint8Array(slave.read(size)) });
      };
      const pause = async ({ k, frame, pause: made }) => {
        const waited = run.session.step(k, frame, { pause: made });
        if (waited !== undefined) {
          try {
            await waited;
          } catch {
            return; // the run ended at its pause
          }
        }
        send({ go: { continuing: run.session.continuing } });
      };

      worker.onmessage = ({ data }) => {
        if (over) return;
        if (data.out !== undefined) output(data.out, data.bytes);
        else if (data.read !== undefined) read(data.read);
        else if (data.pause) pause(data.pause);
        else if (data.exit !== undefined) end(resolve, data.exit);
        else if (data.trap) {
          const { kind, message, line = null } = data.trap;
          const [name, status] = TRAPS[kind] ?? TRAPS.other;
          run.told = [name, { line, status, message }];
          end(resolve, status);
        } else if (data.unsupported) end(reject, new Unsupported(data.unsupported));
        else if (data.failed) end(reject, new Error(data.failed.message));
      };
      worker.onerror = (event) => {
        event.preventDefault?.();
        end(reject, new Error(event.message || "the program's Worker failed"));
      };
      worker.postMessage({ run: { wasm, table, stepping: Boolean(run.session) } });
    });
  }
  return { start };
}
