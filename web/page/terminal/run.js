// A run of the program: its standard streams, which are the terminal, as
// at a console; its wait for a line of input; its end, with its exit
// status, or by Ctrl+C (130).  A run with a session (stepping/session.js)
// is one that steps: the program calls deret.step at each statement of
// main, and the session says where it pauses.  The state of a run is kept on <html> for tests and styles:
// data-state, data-exit-status, data-stdout-bytes, data-runs.
import { dropLine } from "./bounded-line.js";
import { page, root } from "../shell/shared.js";
import { say } from "../shell/language.js";
import { fail, setState } from "../shell/state.js";
import { drawn, master, slave, term } from "./tty.js";

export const SIGINT_STATUS = 130; // 128 + SIGINT, as a shell reports Ctrl+C

export class Interrupted extends Error {}
export class Dropped extends Error {} // for a run that a new one replaces

// A run writes its own state; the program it runs (the page's own module,
// module-program.js, or a changed one in a Worker) meets the run only
// through its host, and resolves to how it ended, { status, told }, with
// told what the status says then (or none: the exit status), or to null
// once dropped.
class Run {
  constructor(session = null) {
    this.bytes = 0;
    this.waiting = null; // {resolve, reject} while the program waits for input
    this.interrupted = false;
    this.dropped = false;
    this.session = session;
    this.ended = null; // the program's, called as the run is interrupted (130) or dropped (null)
    const run = this;
    this.host = {
      // The run's session (stepping/session.js, or a changed program's),
      // or null where it does not step: deret.step goes to its step(),
      // which gives nothing or a promise that holds the program at its
      // pause; a changed program's pauses, in a batch, to its took().
      session,
      // Standard output, or with counted false standard error: both go to
      // the terminal, as at a console; only the first counts in
      // data-stdout-bytes.
      output(bytes, counted) {
        session?.wrote(bytes);
        slave.write(Array.from(bytes));
        if (counted) {
          run.bytes += bytes.length;
          root.dataset.stdoutBytes = String(run.bytes);
        }
      },
      get readable() {
        return slave.readable;
      },
      // Resolves once a line (or an end of input) is there to read; fails
      // with Interrupted or Dropped as the run ends.
      untilReadable: () => run.untilReadable(),
      read: (size) => new Uint8Array(slave.read(size)),
      drawn,
      onEnd: (fn) => { run.ended = fn; },
    };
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
      if (this.session.continuing) say(null); // no more pauses: it waits as a normal run does
      else this.session.reading();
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
    this.ended?.(SIGINT_STATUS);
    if (this.waiting) this.waiting.reject(new Interrupted());
    this.session?.stop(new Interrupted(), true);
  }

  drop() {
    this.dropped = true;
    this.ended?.(null);
    if (this.waiting) this.waiting.reject(new Dropped());
    this.session?.stop(new Dropped(), false);
  }
}

slave.onReadable(() => page.current?.waiting?.resolve());
slave.onSignal((signal) => {
  if (signal === "SIGINT") page.current?.interrupt();
});

// A run of the program; with a session, one that pauses before each line
// of main.  A run still going (waiting, or paused) is dropped.
export async function run(program, session = null) {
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
  let ending;
  try {
    ending = await program.start(thisRun.host);
  } catch (error) {
    if (page.current !== thisRun) return;
    page.current = null;
    fail("stopped", { error });
    return;
  }
  if (page.current !== thisRun || ending === null) return; // dropped, for a new run or none
  await drawn();
  if (page.current !== thisRun) return;
  page.current = null;
  if (root.dataset.state === "error") return;
  // Nothing runs now to read what is typed: there is no shell behind it.
  term.options.disableStdin = true;
  const { status, told } = ending;
  setState("exited", { exitStatus: status });
  say(...(told ?? [status === SIGINT_STATUS ? "interrupted" : "exited", { status }]));
}
