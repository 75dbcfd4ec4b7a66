// Stepping through main on the page: the pauses of one stepping run, and
// how the page shows one.  The module calls deret.step at each statement of
// main; the Stepper (stepper.js) says where that makes a pause, with the
// line and main's variables read from the module's memory.  Every pause is
// recorded with what the program wrote since the pause before, and with
// how far the terminal had been written by then, so that any pause before
// can be shown again as it was (Back, the trace table, the timeline); Step
// goes forward through the recording, and from the last pause on, live.
//
// The module runs only from the last pause.  It shows the next pause it
// makes, or, on its way to a goal, records the pauses before it without
// showing them or waiting at them: a pause by its number (a link), or the
// next pause at a line with a breakpoint (Continue).
import { Stepper } from "./stepper.js";

export class Session {
  // table: the build's steps.json; terminal: { write(data, done), reset(),
  // pending() }, the terminal's own, with pending() the bytes on their way
  // to it and not yet handed to it; shown(pause): called once a pause is to
  // be shown; waited(pause, past): called when the program waits for a
  // line, after pause, the last one, with past the number of the pause that
  // was asked for and not reached (or null); breakpoints: a Set of lines,
  // which the page may change at any time; goal: the number of the pause to
  // run to (null: the next).
  constructor(table, terminal, { shown, waited, breakpoints = new Set(), goal = null }) {
    this.stepper = new Stepper(table);
    this.terminal = terminal;
    this.shown = shown;
    this.waited = waited;
    this.breakpoints = breakpoints;
    this.goal = goal; // null: show the next pause; a number: that pause; "breaks": one at a breakpoint
    this.pauses = []; // { line, variables, held, changes, heldChanged, written, drawnTo (bytes) }
    this.at = -1; // the pause shown, an index into pauses
    this.resume = null; // { resolve, reject } while the module waits at its pause
    this.ready = false; // the pause is shown, and a step may go on from it
    this.continuing = false; // Continue was pressed with no breakpoint: no more pauses
    this.output = []; // what the terminal has been written in this run
    this.bytes = 0; // and how many bytes that is
    this.text = ""; // what the program has written since the last pause
    this.decoder = new TextDecoder();
  }

  get live() {
    return this.at === this.pauses.length - 1;
  }

  // deret.step: nothing, where the run goes on; a promise that keeps the
  // module waiting, where it pauses.  module: its memory and stdout; or,
  // from a module run elsewhere, the pause its own Stepper made.
  step(k, frame, module) {
    if (this.continuing) return undefined;
    const pause = module.pause ?? this.stepper.pause(k, frame, module);
    if (!pause) return undefined;
    const last = this.pauses.at(-1);
    const before = last?.variables ?? [];
    pause.changes = pause.variables.filter((variable, n) =>
      "value" in variable && before[n]?.value !== variable.value).map(({ name }) => name);
    pause.heldChanged = pause.held !== (last ? last.held : "");
    pause.written = this.text + this.decoder.decode();
    this.text = "";
    pause.drawnTo = this.bytes + this.terminal.pending(); // what it wrote before the pause, on its way or not
    this.pauses.push(pause);
    this.at = this.pauses.length - 1; // the module runs only from the last pause
    if (!this.stops(pause)) return undefined; // recorded on the way
    this.goal = null;
    this.ready = false;
    const waiting = new Promise((resolve, reject) => {
      this.resume = { resolve, reject };
    });
    this.shown(pause);
    return waiting;
  }

  stops(pause) {
    if (this.goal === null) return true;
    if (this.goal === "breaks") return this.breakpoints.has(pause.line);
    return this.pauses.length >= this.goal;
  }

  // What the program writes to its standard output or error, as bytes.
  wrote(bytes) {
    this.text += this.decoder.decode(bytes, { stream: true });
  }

  // Whatever is written to the terminal in this run: kept, and shown unless
  // a recorded pause is shown.
  write(data, done) {
    this.output.push(data);
    this.bytes += data.length;
    if (this.live) this.terminal.write(data, done);
    else done?.();
  }

  // The program waits for a line, after the last pause: a pause asked for
  // and not reached is given up, and the next one is shown.
  reading() {
    const past = typeof this.goal === "number" ? this.goal : null;
    if (past !== null) this.goal = null;
    this.waited(this.pauses.at(-1), past);
  }

  // The terminal as it was at pause number at: the bytes written to it by
  // then.
  redraw(at) {
    this.terminal.reset();
    let left = at < this.pauses.length ? this.pauses[at].drawnTo : this.bytes;
    for (const data of this.output) {
      if (left <= 0) break;
      this.terminal.write(data.length <= left ? data : data.subarray(0, left));
      left -= data.length;
    }
  }

  // The recorded pause at index, with the terminal as it was then (the
  // last one: as it is).  False while the module is on its way to a pause
  // not yet shown.
  show(index) {
    if (!this.ready || index < 0 || index >= this.pauses.length) return false;
    this.at = index;
    this.redraw(this.live ? this.pauses.length : index);
    this.shown(this.pauses[index]);
    return true;
  }

  // Step: the next recorded pause, or from the live one on to the next.
  forward() {
    if (!this.ready) return false;
    if (!this.live) return this.show(this.at + 1);
    this.go();
    return true;
  }

  // Back: the recorded pause before the one shown.
  backward() {
    return this.at > 0 && this.show(this.at - 1);
  }

  // Continue: to the next pause at a line with a breakpoint, recorded or
  // made by running on; with none, on without pausing, from where the
  // module is.  "recorded" where it shows a recorded pause.
  proceed() {
    if (!this.ready) return false;
    const ahead = this.pauses.findIndex((pause, n) => n > this.at && this.breakpoints.has(pause.line));
    if (ahead >= 0) return this.show(ahead) && "recorded";
    if (!this.live) this.redraw(this.pauses.length);
    this.at = this.pauses.length - 1;
    if (this.breakpoints.size) this.goal = "breaks";
    else this.continuing = true;
    this.go();
    return true;
  }

  go() {
    this.ready = false;
    const { resolve } = this.resume;
    this.resume = null;
    resolve();
  }

  // The run ends while paused: the module's wait fails with error.  With
  // redraw (Ctrl+C), the terminal shows all that was written; without (a
  // new run replaces this one and clears the terminal), it is left alone.
  stop(error, redraw) {
    if (!this.resume) return;
    if (redraw && !this.live) this.redraw(this.pauses.length);
    this.at = this.pauses.length - 1;
    const { reject } = this.resume;
    this.resume = null;
    this.ready = false;
    reject(error);
  }
}

// The highlighted listing's line that runs next, marked, and scrolled into
// the middle of the listing's own box (the page itself does not move).
// While a line is marked, the listing stands beside main's variables in
// view (#stepping), right under the terminal's buttons; with null, it goes
// back into the source section.
let home = null; // where the listing stands in the source section
export function markLine(line) {
  const code = document.getElementById("code");
  if (!code) return;
  const listing = code.closest(".listing");
  if (line !== null && !home) {
    home = document.createComment("the listing, while stepping");
    listing.replaceWith(home);
    document.querySelector("#stepping .pair").prepend(listing);
  } else if (line === null && home) {
    home.replaceWith(listing);
    home = null;
  }
  for (const marked of document.querySelectorAll('#code [aria-current="step"], .listing .numbers .current')) {
    marked.removeAttribute("aria-current");
    marked.classList.remove("current");
  }
  const box = listing;
  box.classList.toggle("stepping", line !== null);
  if (line === null) return;
  const element = code.children[line - 1];
  element.setAttribute("aria-current", "step");
  box.querySelector(".numbers").children[line - 1]?.classList.add("current");
  const top = element.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
  box.scrollTop = top - (box.clientHeight - element.offsetHeight) / 2; // in the middle of the box
}

// The table of main's variables, as a pause has them: each value, or why
// there is none (for a type the page does not read, with the type's name),
// and a mark on those that changed since the pause before; label(name) is
// the page's text of that name.
export function showVariables(table, pause, label) {
  const body = table.tBodies[0];
  if (body.rows.length !== pause.variables.length) {
    body.replaceChildren(...pause.variables.map(({ name }) => {
      const row = document.createElement("tr");
      row.dataset.variable = name;
      const header = document.createElement("th");
      header.scope = "row";
      header.append(Object.assign(document.createElement("code"), { textContent: name }));
      row.append(header, document.createElement("td"));
      return row;
    }));
  }
  pause.variables.forEach((variable, n) => {
    const row = body.rows[n];
    const cell = row.cells[1];
    if ("value" in variable) {
      row.dataset.value = String(variable.value);
      cell.replaceChildren(String(variable.value));
    } else {
      row.removeAttribute("data-value");
      const reason = Object.assign(document.createElement("span"), { className: "reason" });
      reason.dataset.text = { scope: "outOfScope", declaration: "notDeclared", type: "notRead" }[variable.reason];
      reason.textContent = label(reason.dataset.text);
      // a type it does not read: the type's name, then why
      const type = Object.assign(document.createElement("code"), { textContent: variable.type });
      cell.replaceChildren(...(variable.reason === "type" ? [type, " "] : []), reason);
    }
    const changed = pause.changes.includes(variable.name);
    if (changed) {
      const mark = Object.assign(document.createElement("span"), { className: "changed", textContent: label("changed") });
      mark.dataset.text = "changed";
      cell.append(" ", mark);
      row.dataset.changed = "";
    } else {
      row.removeAttribute("data-changed");
    }
  });
}

// What std::cout holds at a pause, in the box #held stands in: each space
// shown as ␣ and each line end as ↵, or "(nothing)"; marked where it
// changed since the pause before, with a note on why the text waits while
// it holds any.  label(name) is the page's text of that name.
const SHOWN = { " ": "\u2423", "\n": "\u21b5\n", "\t": "\u2192" };
export function showHeld(held, pause, label) {
  const box = held.closest("figure");
  box.hidden = pause.held === null;
  if (pause.held === null) return;
  held.dataset.held = pause.held;
  if (pause.held) {
    held.replaceChildren(pause.held.replace(/[ \n\t]/g, (c) => SHOWN[c]));
  } else {
    const nothing = Object.assign(document.createElement("span"), { className: "reason" });
    nothing.dataset.text = "nothingHeld";
    nothing.textContent = label("nothingHeld");
    held.replaceChildren(nothing);
  }
  const mark = box.querySelector(".changed");
  mark.hidden = !pause.heldChanged;
  box.toggleAttribute("data-changed", pause.heldChanged);
  box.querySelector(".note").hidden = !pause.held;
}
