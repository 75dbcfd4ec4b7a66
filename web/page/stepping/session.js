// A stepping run's session: the pauses it has recorded, the one shown, and
// the way on from it.  The module calls deret.step at each statement of
// main; the Stepper (stepper.js) says where that makes a pause, with the
// line and main's variables read from the module's memory (a changed
// program's Worker hands over the pauses its CallStepper made).  Every pause is
// recorded (recording.js), and the terminal's writes kept (tape.js), so
// that any pause before can be shown again as it was (Back, the trace
// table, the timeline); Step goes forward through the recording, and from
// the last pause on, live.
//
// The module runs only from the last pause, where it waits at the gate
// (gate.js).  It shows the next pause it makes, or, on its way to a goal
// (goal.js), records the pauses before it without showing them or waiting
// at them.  The session alone sets its state; its view reads it, and says
// when a pause shown is drawn (settled).
import { Stepper } from "./stepper.js";
import { gate } from "./gate.js";
import { tape } from "./tape.js";
import { record, written } from "./recording.js";
import { nextBreak, stops } from "./goal.js";

// The most pauses a run records: past them it runs on without pausing, and
// its record stays as it is (a tab holds that many; a run that recorded
// without end would take all the memory the tab has).
export const MOST_PAUSES = 200_000;

export class Session {
  // table: the build's steps.json; terminal: the terminal's own (tape.js);
  // shown(pause): called once a pause is to be shown; waited(pause, past):
  // called when the program waits for a line, after pause, the last one,
  // with past the number of the pause that was asked for and not reached
  // (or null); breakpoints: a Set of lines, which the page may change at
  // any time; goal: where to stop first (goal.js); filled(): called when
  // the record is full (MOST_PAUSES), the run going on without pausing.
  constructor(table, terminal, { shown, waited, filled = () => {}, breakpoints = new Set(), goal = null }) {
    Object.assign(this, { shown, waited, filled, breakpoints, goal });
    this.stepper = new Stepper(table);
    this.tape = tape(terminal);
    this.gate = gate();
    this.text = written(); // since the last pause
    this.pauses = []; // { line, variables, held, changes, heldChanged, written, drawnTo (bytes) }
    this.at = -1; // the pause shown, an index into pauses
    this.ready = false; // the pause is shown and drawn, and a step may go on from it
    this.continuing = false; // Continue was pressed with no breakpoint: no more pauses
    this.over = false; // the run has ended: its record stays, to be looked through
  }

  get live() {
    return this.at === this.pauses.length - 1;
  }

  // deret.step: nothing, where the run goes on; a promise that keeps the
  // module waiting, where it pauses.  module: its memory and stdout; or,
  // from a module run elsewhere, the pause its own Stepper made.
  step(k, frame, module) {
    if (this.continuing) return undefined;
    const made = module.pause ?? this.stepper.pause(k, frame, module);
    if (!made) return undefined;
    if (this.pauses.length >= MOST_PAUSES) { // the record is full: no more pauses
      this.continuing = true;
      this.goal = null;
      this.filled();
      return undefined;
    }
    // what it wrote before the pause, on its way to the terminal or not
    const pause = record(made, this.pauses.at(-1), this.text.take(), this.tape.end());
    this.pauses.push(pause);
    this.at = this.pauses.length - 1; // the module runs only from the last pause
    if (!stops(this.goal, pause, this.pauses.length, this.breakpoints)) return undefined; // recorded on the way
    this.goal = null;
    this.ready = false;
    const waiting = this.gate.close();
    this.shown(pause);
    return waiting;
  }

  // What the program writes to its standard output or error, as bytes.
  wrote(bytes) {
    this.text.add(bytes);
  }

  // Whatever is written to the terminal in this run: kept, and shown unless
  // a recorded pause is shown.
  write(data, done) {
    this.tape.write(data, done, this.live);
  }

  // The program waits for a line, after the last pause: a pause asked for
  // and not reached is given up, and the next one is shown.
  reading() {
    const past = typeof this.goal === "number" ? this.goal : null;
    if (past !== null) this.goal = null;
    this.waited(this.pauses.at(-1), past);
  }

  // The terminal as it was at pause number at (past the last: as it is).
  redraw(at) {
    this.tape.redraw(at < this.pauses.length ? this.pauses.at(at).drawnTo : this.tape.bytes);
  }

  // The recorded pause at index, with the terminal as it was then (the
  // last one: as it is).  False while the module is on its way to a pause
  // not yet shown, or the one shown is not yet drawn.
  show(index) {
    if (!this.ready || index < 0 || index >= this.pauses.length) return false;
    this.at = index;
    this.redraw(this.live ? this.pauses.length : index);
    this.ready = false;
    this.shown(this.pauses.at(index));
    return true;
  }

  // The pause shown has been drawn: a step may go on from it.
  settled() {
    this.ready = true;
  }

  // Step: the next recorded pause, or from the live one on to the next.
  forward() {
    if (!this.ready) return false;
    if (!this.live) return this.show(this.at + 1);
    if (this.over) return false;
    this.go();
    return true;
  }

  // Step over (out false) and Step out (true): the next pause in this call
  // or an outer one, or in an outer one only, recorded or made by running
  // on (stops() of goal.js says which).
  further(out) {
    if (!this.ready) return false;
    const goal = { depth: this.pauses.at(this.at).depth ?? 1, out };
    const ahead = this.pauses.findIndex((pause, n) => n > this.at && stops(goal, pause, n + 1, this.breakpoints));
    if (ahead >= 0) return this.show(ahead);
    if (this.over) return false;
    if (!this.live) this.redraw(this.pauses.length);
    this.at = this.pauses.length - 1;
    this.goal = goal;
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
    const ahead = nextBreak(this.pauses, this.at, this.breakpoints);
    if (ahead >= 0) return this.show(ahead) && "recorded";
    if (this.over) return false;
    if (!this.live) this.redraw(this.pauses.length);
    this.at = this.pauses.length - 1;
    if (this.breakpoints.size) this.goal = "breaks";
    else this.continuing = true;
    this.go();
    return true;
  }

  go() {
    this.ready = false;
    this.gate.open();
  }

  // The run has ended (the session stopped first, where it was paused):
  // its pauses stay, to be shown again, from the last one.
  end() {
    this.over = true;
    this.at = this.pauses.length - 1;
    this.ready = this.pauses.length > 0;
  }

  // The run ends while paused: the module's wait fails with error.  With
  // redraw (Ctrl+C), the terminal shows all that was written; without (a
  // new run replaces this one and clears the terminal), it is left alone.
  stop(error, redraw) {
    if (!this.gate.shut()) return;
    if (redraw && !this.live) this.redraw(this.pauses.length);
    this.at = this.pauses.length - 1;
    this.ready = false;
    this.gate.break(error);
  }
}
