// deret in a web page: the program's WebAssembly module, run on the page's
// main thread against a terminal that behaves as a console window does.
// This is the page's entry: it wires its parts together, and none of them
// imports it.
//
// - shared.js: the page's elements, and the run under way;
// - language.js: the page's language, its texts (texts.js) and the status line;
// - controls.js: which state shows which buttons, and the error state;
// - tty.js: the terminal, its line discipline, and when a write is drawn;
// - run.js: a run of the program, its standard streams and its module;
// - later.js: the later part, which brings the source, the notices, and
//   stepping (step-controls.js, with stepping.js, stepper.js, the trace
//   table, the timeline and the breakpoints), which a run that never steps
//   does not pay for;
// - address.js: the address as a link to a pause (#pause=K&break=N1,N2).
//
// xterm.js draws the terminal; xterm-pty stands between it and the program
// as a terminal's line discipline does; browser_wasi_shim gives the module
// its system interface; and asyncify-wasm lets the program's read of
// standard input wait for a key without blocking the page.
import { buttons, page, root } from "./shared.js";
import { addTexts } from "./texts.js";
import { choose, onLanguage, say, translate } from "./language.js";
import { fail, onState, setState } from "./controls.js";
import { drawn, master, slave, term, write } from "./tty.js";
import { run } from "./run.js";
import { runScript, showLater } from "./later.js";
import { readAddress } from "./address.js";

for (const button of document.querySelectorAll("[data-language]")) {
  button.addEventListener("click", () => {
    choose(button.dataset.language);
    if (root.dataset.state === "paused") buttons.step.focus();
    else term.focus();
  });
}

let program = null; // the compiled module, or a changed program
let own = null; // the page's own module
let stepping = null; // what Step does, once stepping's script has come in

// What the address asks for: a pause to step to, breakpoints.
const asked = readAddress(location.hash);

// Stepping's script comes in with the later part, and runs then, taking
// what the address asks for: with a pause, a run that steps to it, instead
// of the normal run.
const later = () => showLater(() => {
  runScript("stepping-script");
  stepping = window.deretStepping.install({
    root, buttons, term, master, slave, write, drawn, say, translate, addTexts, setState, onState, onLanguage,
    current: () => page.current,
    run: (session) => run(program, session),
    use: (changed) => { program = changed ?? own; }, // a changed program, or with null the page's own again
  });
  stepping.open(asked);
});
// The later part goes in once the program first waits, ends or fails.
onState((state) => {
  if (state !== "running") requestAnimationFrame(later);
});

// Step waits for stepping to come in, where it has not yet.
let starting = false;
buttons.step.addEventListener("click", async () => {
  if (!stepping) {
    if (starting) return;
    starting = true;
    try {
      await later();
    } finally {
      starting = false;
    }
  }
  stepping.step();
});
buttons.again.addEventListener("click", () => run(program));
// A pause or breakpoints asked for in the address bar of the open page:
// a run that steps to the pause, with those breakpoints.
window.addEventListener("hashchange", () => {
  const changed = readAddress(location.hash);
  const asks = changed.pause !== null || changed.breaks.length || changed.ignored.length || changed.code;
  if (asks && program) later().then(() => stepping.open(changed));
});
buttons.enter.addEventListener("click", () => {
  term.focus();
  term.input("\r", true);
});

// compile.js has begun compiling the module, where the browser can run it;
// whatever fails there is told as the module failing to load.
if (window.deretModule === undefined) {
  fail("unsupported");
} else {
  window.deretModule.then(
    (module) => {
      program = own = module;
      // An address that asks for a pause starts with a run that steps to
      // it, stepping brought in at once; any other, with a normal run.
      if (asked.pause === null) run(program);
      else later();
    },
    (error) => fail("unloadable", { error }),
  );
}
