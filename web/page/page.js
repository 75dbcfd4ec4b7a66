// deret in a web page: the program's WebAssembly module, run on the page's
// main thread against a terminal that behaves as a console window does.
//
// xterm.js draws the terminal; xterm-pty stands between it and the program as
// a terminal's line discipline does (echo, Backspace, a line at a time,
// Ctrl+C); browser_wasi_shim gives the module its system interface; and
// asyncify-wasm lets the program's read of standard input wait for a key
// without blocking the page.  A typed line is bounded as at a Linux
// terminal (bounded-line.js).  The state of a run is kept on <html> for tests
// and styles: data-state, data-exit-status, data-stdout-bytes, data-runs;
// while a run that steps is paused, data-line and data-pause too.
//
// "Step" runs the program paused before main's first statement, and then
// one line of main at a time, as a debugger's "next" does (stepping.js).
import { openpty } from "xterm-pty";
import { Fd, WASI, WASIProcExit, wasi } from "@bjorn3/browser_wasi_shim";
import { openTerminal } from "./terminal.js";
import { boundedMaster, dropLine } from "./bounded-line.js";
import { TEXTS, text } from "./texts.js";
import { unpack } from "./unpack.js";
import { Session, markLine, showVariables } from "./stepping.js";

const SIGINT_STATUS = 130; // 128 + SIGINT, as a shell reports Ctrl+C

const root = document.documentElement;
const status = document.getElementById("status");
const enterButton = document.getElementById("enter");
const againButton = document.getElementById("again");
const stepButton = document.getElementById("step");
const backButton = document.getElementById("back");
const continueButton = document.getElementById("continue");
const variables = document.getElementById("variables");
const stepView = document.getElementById("stepping"); // the listing and the variables
let current = null; // the run of the program, while it runs

// The page speaks Indonesian or English: as the reader last chose, where
// the browser let the page keep that, or else the first of the browser's
// languages that it has.  The terminal is the program's, in Indonesian.
const CHOICE = "deret-language";
const kept = () => {
  try {
    return window.localStorage.getItem(CHOICE);
  } catch {
    return null; // storage refused (a file:// page, a private window)
  }
};
const asked = () =>
  (navigator.languages ?? [navigator.language]).map((tag) => String(tag).toLowerCase().split("-")[0])
    .find((primary) => primary in TEXTS) ?? "en";
let language = kept() in TEXTS ? kept() : asked();
let said = { name: "loading", values: {} }; // what the status line says
const version = document.querySelector("h1 small").textContent;

function say(name, values = {}) {
  said = { name, values };
  status.textContent = name ? text(language, name, values) : "";
}

function showTexts() {
  root.lang = language;
  document.title = text(language, "title", { version });
  document.querySelector('meta[name="description"]').content = text(language, "description", { version });
  document.querySelector("nav.languages").setAttribute("aria-label", text(language, "languages"));
  for (const button of document.querySelectorAll("[data-language]")) {
    button.setAttribute("aria-pressed", String(button.dataset.language === language));
  }
  for (const element of document.querySelectorAll("[data-text]")) {
    element.textContent = text(language, element.dataset.text);
  }
  say(said.name, said.values);
}

for (const button of document.querySelectorAll("[data-language]")) {
  button.addEventListener("click", () => {
    language = button.dataset.language;
    try {
      window.localStorage.setItem(CHOICE, language);
    } catch {
      // not kept, then: the page works on as it is
    }
    showTexts();
    if (root.dataset.state === "paused") stepButton.focus();
    else term.focus();
  });
}
// The page is built with its English texts in place.
if (language !== "en") showTexts();

// The source and the notices wait, gzip-compressed, in a script element
// after the page's script until the program first waits, ends or fails:
// then they go into the page, in its language.  (Read as markup, they would
// hold back the end of the document, and with it the first frame.)  On a
// phone the source starts closed, so that the terminal and its buttons come
// first; on a wider screen it is open below them.
let later = null; // putting them in, once begun
function showLater() {
  const packed = document.getElementById("later");
  if (!packed || later) return later; // not parsed yet, or on its way in already
  return later = unpack(packed.textContent).then((bytes) => {
    const template = document.createElement("template");
    template.innerHTML = new TextDecoder().decode(bytes);
    const content = template.content;
    if (window.matchMedia("(max-width: 480px)").matches) content.getElementById("source").open = false;
    packed.replaceWith(content);
    if (language !== "en") showTexts();
  });
}
document.addEventListener("DOMContentLoaded", () => {
  if (!["loading", "running"].includes(root.dataset.state)) showLater();
});

// The buttons that each state shows: Enter while the program waits; Step
// while it waits or has ended, or is paused, with Back, Continue and Run
// again then; Run again once it has ended.  A run that steps waits for a
// line with only Enter shown, as the terminal takes the keys.
function setState(state, fields = {}) {
  if (root.dataset.state === "error") return; // an error ends what the page does
  root.dataset.state = state;
  if (state !== "running") requestAnimationFrame(showLater);
  for (const name of ["line", "pause", "recorded"]) delete root.dataset[name];
  for (const [name, value] of Object.entries(fields)) root.dataset[name] = String(value);
  const stepping = Boolean(current?.session && !current.session.continuing);
  enterButton.hidden = state !== "reading";
  stepButton.hidden = !(state === "exited" || state === "paused" || (state === "reading" && !stepping));
  backButton.hidden = continueButton.hidden = state !== "paused";
  againButton.hidden = !(state === "exited" || state === "paused");
  stepView.hidden = !(stepping && ["paused", "reading", "running"].includes(state));
}

function fail(name, values = {}) {
  if (root.dataset.state === "error") return; // the first error is the one to tell
  setState("error");
  for (const button of [stepButton, backButton, continueButton, againButton]) button.hidden = true;
  stepView.hidden = true;
  markLine(null);
  say(name, values);
}

// Whatever fails on the page is shown, never left to look like a wait: an
// error thrown or a promise rejected with nobody to handle it, and an error
// that a library catches in its own listeners and only logs (xterm-pty does).
window.addEventListener("error", (event) => fail("stopped", { error: event.error ?? event.message }));
window.addEventListener("unhandledrejection", (event) => fail("stopped", { error: event.reason }));
const logError = console.error;
console.error = (...args) => {
  logError(...args);
  fail("stopped", { error: args.join(" ") });
};

// The terminal exists from the start, so that keys typed while the program
// loads are kept for it, as a console keeps typed-ahead keys.  It takes the
// focus once the page has been read (or when the program starts, if that
// is sooner): focusing costs the browser a style and layout pass, which
// would otherwise hold back the page's first frame.
const term = openTerminal(document.getElementById("terminal"));
const { master, slave } = openpty();
// In a run that steps, what is written to the terminal goes by its session,
// which keeps it for going back.
const write = term.write.bind(term);
term.write = (data, done) => (current?.session ? current.session.write(data, done) : write(data, done));
term.loadAddon(boundedMaster(master));
document.addEventListener("DOMContentLoaded", () => term.focus());

// Keys typed at the terminal never scroll the page.  In screen reader mode
// xterm.js leaves the keys it has sent on to its textarea, so that the
// textarea shows them; a textarea cannot page, so Chromium pages the
// document on PageUp and PageDown, and once the program has ended, when the
// textarea is read-only, on Space, the arrows, Home and End as well.
const PAGING = new Set(["PageUp", "PageDown"]);
const MOVING = new Set([...PAGING, " ", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End"]);
term.textarea.addEventListener("keydown", (event) => {
  if ((term.textarea.readOnly ? MOVING : PAGING).has(event.key)) event.preventDefault();
});

// Everything written so far has been parsed and drawn.  xterm.js parses
// what is written in a task of its own, which Chromium runs only after its
// next frame while the page is still loading: the program's first lines
// would be drawn a frame late.  So the write buffer of xterm.js 6 (private,
// as the version in the lock file has it) is run here at once; whatever it
// leaves, and any other version of xterm.js, goes the public way.
const writes = term._core?._writeBuffer;
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
function drawn() {
  if (typeof writes?._innerWrite === "function" && Array.isArray(writes._writeBuffer)) {
    writes._innerWrite();
    if (writes._writeBuffer.length === 0) return nextFrame();
  }
  return new Promise((resolve) => write("", resolve)).then(nextFrame);
}

class Interrupted extends Error {}
class Dropped extends Error {} // for a run that a new one replaces

// The program's standard streams are a terminal, as at a console.
class CharacterDevice extends Fd {
  fd_fdstat_get() {
    return { ret: 0, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
  }
}

// One run of the program, with its own standard streams; with a session,
// a run that steps.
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
    if (current !== this) return; // the run has failed meanwhile
    setState("reading");
    if (this.session) { // the keys go to the terminal now, and the buttons are hidden
      term.focus();
      if (!this.session.continuing) say("waitsForLine", { line: this.session.pauses.at(-1).line });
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
    if (this.waiting) this.waiting.reject(new Interrupted());
    this.session?.stop(new Interrupted(), true);
  }

  drop() {
    this.dropped = true;
    if (this.waiting) this.waiting.reject(new Dropped());
    this.session?.stop(new Dropped(), false);
  }

  async start(module) {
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
    let memory = null;
    const step = (k, frame) => this.session?.step(k, frame, memory);
    const instance = await Asyncify.instantiate(module, { wasi_snapshot_preview1: imports, deret: { step } });
    memory = instance.exports.memory;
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

slave.onReadable(() => current?.waiting?.resolve());
slave.onSignal((signal) => {
  if (signal === "SIGINT") current?.interrupt();
});

// A run of the program; with stepping, one that pauses before each line
// of main.  A run still going (waiting, or paused) is dropped.
async function run(module, stepping = false) {
  current?.drop();
  const runs = Number(root.dataset.runs || 0) + 1;
  say(null);
  if (runs > 1) { // what the last run left: its screen, whole lines, and a line begun
    term.reset();
    while (slave.readable) slave.read();
    dropLine(master);
  }
  term.options.disableStdin = false;
  if (!stepping) term.focus();
  const session = stepping ? new Session(steps(), { write, reset: () => term.reset() }, paused) : null;
  const thisRun = current = new Run(session);
  setState("running", { runs, stdoutBytes: 0 });
  root.removeAttribute("data-exit-status");
  markLine(null);
  let code;
  try {
    code = await thisRun.start(module);
  } catch (error) {
    if (current !== thisRun) return;
    current = null;
    fail("stopped", { error });
    return;
  }
  if (current !== thisRun) return; // dropped for a new run
  await drawn();
  if (current !== thisRun) return;
  current = null;
  if (root.dataset.state === "error") return;
  markLine(null);
  // Nothing runs now to read what is typed: there is no shell behind it.
  term.options.disableStdin = true;
  setState("exited", { exitStatus: code });
  say(code === SIGINT_STATUS ? "interrupted" : "exited", { status: code });
}

// The build's table for stepping, which comes in with the source.
let table = null;
const steps = () => (table ??= JSON.parse(document.getElementById("steps").textContent));

// A pause of the run that steps, shown once the terminal has drawn what
// was written before it: the line marked, the variables, the status; a
// step pressed before then does nothing.
function paused(pause) {
  const session = current.session;
  const number = session.at + 1;
  const recorded = !session.live;
  session.ready = false;
  drawn().then(() => {
    if (current?.session !== session || session.continuing) return;
    markLine(pause.line);
    showVariables(variables, pause, (name) => text(language, name));
    setState("paused", { line: pause.line, pause: number, ...(recorded ? { recorded: "" } : {}) });
    const changes = pause.changes.map((name) =>
      `${name} = ${pause.variables.find((variable) => variable.name === name).value}`).join(", ");
    say((recorded ? "recorded" : "paused") + (changes ? "Changed" : ""),
        { line: pause.line, pause: number, pauses: session.pauses.length, changes });
    backButton.disabled = number === 1;
    if (![stepButton, backButton, continueButton].includes(document.activeElement) || backButton.disabled) {
      stepButton.focus();
    }
    session.ready = true;
  });
}

// A click that a double-click adds does nothing on the page's buttons: the
// first click may have moved them (Step, pressed while the program waits,
// brings Back, Continue and Run again in beside it), and the second would
// land on another one (nor does it take the focus there).
const controls = document.querySelector(".controls");
controls.addEventListener("mousedown", (event) => {
  if (event.detail > 1) event.preventDefault();
}, true);
controls.addEventListener("click", (event) => {
  if (event.detail > 1) event.stopPropagation();
}, true);

// Step: on from a pause; or, while the program waits or once it has ended,
// a new run that steps (with the source in the page, which it marks).  A
// press while the module is on its way to its next pause does nothing.
let starting = false;
stepButton.addEventListener("click", async () => {
  if (starting) return;
  const session = current?.session;
  if (session && !session.continuing) {
    if (root.dataset.state === "paused") session.forward();
    return;
  }
  starting = true;
  try {
    await showLater();
    run(program, true);
  } finally {
    starting = false;
  }
});
backButton.addEventListener("click", () => current?.session?.backward());
continueButton.addEventListener("click", () => {
  const session = current?.session;
  if (!session?.proceed()) return;
  markLine(null);
  say(null);
  setState("running");
  term.focus();
});
againButton.addEventListener("click", () => run(program));
enterButton.addEventListener("click", () => {
  term.focus();
  term.input("\r", true);
});

// compile.js has begun compiling the module, where the browser can run it;
// whatever fails there is told as the module failing to load.
let program = null;
if (window.deretModule === undefined) {
  fail("unsupported");
} else {
  window.deretModule.then(
    (module) => {
      program = module;
      run(program);
    },
    (error) => fail("unloadable", { error }),
  );
}
