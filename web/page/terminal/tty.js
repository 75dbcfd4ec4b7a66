// The terminal as the program meets it: xterm.js (terminal.js), with
// xterm-pty's line discipline between it and the program (echo, Backspace,
// a line at a time, Ctrl+C) and a typed line bounded as at a Linux terminal
// (bounded-line.js); and when what was written has been drawn.
//
// The terminal exists from the start (the page's first script,
// open-terminal.js, opens it), so that keys typed while the program loads
// are kept for it, as a console keeps typed-ahead keys.  It takes the
// focus once the page has been read (or when the program starts, if that
// is sooner): focusing costs the browser a style and layout pass, which
// would otherwise hold back the page's first frame.
import { openpty } from "xterm-pty";
import { boundedMaster } from "./bounded-line.js";
import { page } from "../shell/shared.js";

export const term = window.deretTerminal;
export const { master, slave } = openpty();
// The terminal's own write.  In a run that steps, what is written to the
// terminal goes by its session, which keeps it for going back.
export const write = term.write.bind(term);
term.write = (data, done) => (page.current?.session ? page.current.session.write(data, done) : write(data, done));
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
export function drawn() {
  if (typeof writes?._innerWrite === "function" && Array.isArray(writes._writeBuffer)) {
    writes._innerWrite();
    if (writes._writeBuffer.length === 0) return nextFrame();
  }
  return new Promise((resolve) => write("", resolve)).then(nextFrame);
}
