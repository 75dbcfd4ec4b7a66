// Which of the page's buttons each state shows, the state itself on <html>
// (data-state, with the fields that go with it), and the error state that
// whatever fails on the page ends in.
import { buttons, page, root } from "./shared.js";
import { say } from "./language.js";

const changes = []; // called with each state set, and its fields

// fn(state, fields), after each state set: how the other parts follow it.
export const onState = (fn) => changes.push(fn);

// The buttons that each state shows: Enter while the program waits; Step
// while it waits or has ended, or is paused, with Back, Continue and Run
// again then; Run again once it has ended; Stop whenever the program runs
// and is not paused, waiting or not, or a changed one compiles.  A run that steps waits for a
// line with only Enter shown, as the terminal takes the keys.
export function setState(state, fields = {}) {
  if (root.dataset.state === "error") return; // an error ends what the page does
  root.dataset.state = state;
  for (const name of ["line", "pause", "recorded", "function", "depth"]) delete root.dataset[name];
  for (const [name, value] of Object.entries(fields)) root.dataset[name] = String(value);
  const stepping = Boolean(page.current?.session && !page.current.session.continuing);
  buttons.enter.hidden = state !== "reading";
  buttons.step.hidden = !(state === "exited" || state === "paused" || (state === "reading" && !stepping));
  buttons.back.hidden = buttons.continue.hidden = state !== "paused";
  buttons.again.hidden = !(state === "exited" || state === "paused");
  buttons.stop.hidden = !["running", "reading", "compiling"].includes(state);
  for (const fn of changes) fn(state, fields);
}

export function fail(name, values = {}) {
  if (root.dataset.state === "error") return; // the first error is the one to tell
  setState("error");
  for (const button of [buttons.step, buttons.back, buttons.continue, buttons.again, buttons.stop]) button.hidden = true;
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

// A click that a double-click adds, or a quick tap after another, counts
// on the button the first one pressed; on another, it does nothing (nor
// does it take the focus there): the first may have moved the buttons
// (Step, pressed while the program waits, brings Back, Continue and Run
// again in beside it), and the second would land on one not aimed at.
const controls = document.querySelector(".controls");
let pressed = null; // the button the last counted click pressed
const stray = (event) => event.detail > 1 && event.target.closest("button") !== pressed;
controls.addEventListener("mousedown", (event) => {
  if (stray(event)) event.preventDefault();
}, true);
controls.addEventListener("click", (event) => {
  if (stray(event)) event.stopPropagation();
  else pressed = event.target.closest("button");
}, true);
