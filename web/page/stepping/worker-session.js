// The session of a changed program, which runs in a Worker of its own
// (workers/program-worker.js): there the CallStepper makes every pause and
// the Worker decides where the run stops, by the way on that the session
// gives it (way()); the pauses come to the session in batches, each pause
// as what changed (record.js), the last of a batch that stops to be shown.
// So a run records a million pauses in seconds, and a pause takes some 30
// bytes of the page's memory where one of objects would take 400 and more.
import { Session } from "./session.js";
import { Record } from "./record.js";

// The most a changed program's run records: its pauses, and about the bytes
// their record takes; past either it runs on without pausing, its record
// staying as it is.
export const MOST_RECORDED = 2_000_000;
export const MOST_BYTES = 256 * 1024 * 1024;
const CSV_ROWS = 5_000; // rows of a CSV made in one task

export class WorkerSession extends Session {
  constructor(table, terminal, hooks) {
    super(table, terminal, hooks);
    this.pauses = new Record(table);
  }

  // Where the Worker's run stops next: { goal, breaks (the lines with a
  // breakpoint), continuing (no more pauses), most, bytes (the bounds) }.
  way() {
    return { goal: this.goal, breaks: [...this.breakpoints], continuing: this.continuing,
             most: MOST_RECORDED, bytes: MOST_BYTES };
  }

  // A batch of pauses from the Worker: recorded; with stops, its last is
  // shown and the module waits at it (the promise it waits on is given);
  // with full, the record is full and the run goes on without pausing.
  took(batch, { stops = false, full = false } = {}) {
    this.pauses.append(batch, this.text.take(), this.tape.end());
    this.at = this.pauses.length - 1;
    if (full) {
      this.continuing = true;
      this.goal = null;
      this.filled();
      return undefined;
    }
    if (!stops) return undefined;
    this.goal = null;
    this.ready = false;
    const waiting = this.gate.close();
    this.shown(this.pauses.at(-1));
    return waiting;
  }

  // The record as a CSV file (a Blob), made CSV_ROWS rows a task, so that
  // the page answers meanwhile: rows(from, to) gives those pauses' rows.
  async csvFile(rows) {
    const parts = ["\ufeff"];
    for (let from = 0; from < this.pauses.length; from += CSV_ROWS) {
      parts.push(rows(from, Math.min(this.pauses.length, from + CSV_ROWS)));
      await new Promise((resolve) => setTimeout(resolve));
    }
    return new Blob(parts, { type: "text/csv;charset=utf-8" });
  }
}
