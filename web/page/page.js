// deret in a web page: the program's WebAssembly module, run on the page's
// main thread against a terminal that behaves as a console window does.
// This is the page's entry: it wires its parts together, and none of them
// imports it.
//
// - shell/: the page's elements and the run under way (shared.js), its
//   language and texts, which state shows which buttons (state.js), the
//   address as a link to a pause (address.js), and the later part
//   (later-part.js), which brings the source, the notices, and the later
//   part's script (step-and-edit.js: stepping and "Edit the program"),
//   which a run that never steps does not pay for;
// - terminal/: the terminal and its line discipline (tty.js), a run of a
//   program (run.js), and the page's own program (module-program.js).
//
// xterm.js draws the terminal; xterm-pty stands between it and the program
// as a terminal's line discipline does; browser_wasi_shim gives the module
// its system interface; and asyncify-wasm lets the program's read of
// standard input wait for a key without blocking the page.
import { buttons, page, root } from "./shell/shared.js";
import { addTexts } from "./shell/texts.js";
import { choose, onLanguage, say, translate } from "./shell/language.js";
import { fail, onState, setState } from "./shell/state.js";
import { drawn, master, slave, term, write } from "./terminal/tty.js";
import { run } from "./terminal/run.js";
import { runScript, showLater } from "./shell/later-part.js";
import { unpack } from "./shell/unpack.js";
import { readAddress } from "./shell/address.js";
import { moduleProgram } from "./terminal/module-program.js";

for (const button of document.querySelectorAll("[data-language]")) {
  button.addEventListener("click", () => {
    choose(button.dataset.language);
    if (root.dataset.state === "paused") buttons.step.focus();
    else term.focus();
  });
}

let program = null; // the page's own program, or a changed one
let own = null; // the page's own
let stepping = null; // what Step does, once stepping's script has come in

// What the address asks for: a pause to step to, breakpoints.
const asked = readAddress(location.hash);

// Stepping's script comes in with the later part, and runs then, taking
// what the address asks for: with a pause, a run that steps to it, instead
// of the normal run.
const later = () => showLater(() => {
  runScript("stepping-script");
  stepping = window.deretStepping.install({
    root, buttons, term, master, slave, write, drawn, say, translate, addTexts, setState, onState, onLanguage, unpack,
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
// Stop: Ctrl+C, typed for the learner (a phone has no Ctrl key), however
// the program loops or floods; then Run again has the focus.
let stopped = false;
buttons.stop.addEventListener("click", () => {
  if (root.dataset.state !== "running" && root.dataset.state !== "reading") return; // a compile: editing's
  stopped = true;
  term.input("\x03", true);
});
onState((state) => {
  if (state === "exited" && stopped) buttons.again.focus();
  if (state !== "running" && state !== "reading") stopped = false;
});

// load-module.js has begun compiling the module, where the browser can run it;
// whatever fails there is told as the module failing to load.
if (window.deretModule === undefined) {
  fail("unsupported");
} else {
  window.deretModule.then(
    (module) => {
      program = own = moduleProgram(module);
      // An address that asks for a pause starts with a run that steps to
      // it, stepping brought in at once; any other, with a normal run.
      if (asked.pause === null) run(program);
      else later();
    },
    (error) => fail("unloadable", { error }),
  );
}
