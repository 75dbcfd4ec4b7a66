// The trace table: one row for each pause that a run has recorded, oldest
// first, as a teacher draws it by hand (row.js), in columns of set widths
// (columns.js).  The row of the pause shown is marked and kept in view
// inside the table's own box (rows.js, in-box.js); the whole row's text
// shows while the row has the focus.  A row, clicked or given Enter,
// shows its pause; the arrow keys move between rows (keys.js).  The same
// rows, as CSV, for a spreadsheet (csv.js).
import { columnsOf, setColumns } from "./columns.js";
import { Rows } from "./rows.js";
import { keepInBox } from "./in-box.js";
import { installKeys } from "./keys.js";
import { sessionCsv } from "./csv.js";

export class TraceTable {
  // table: the <table>, its body empty; program: the program's table of
  // steps (its functions and their variables); label(name): the page's
  // text of that name; show(index): shows the recorded pause at index,
  // false where it cannot now.
  constructor(table, program, label, show) {
    this.table = table;
    this.body = table.tBodies[0];
    this.label = label;
    this.rows = new Rows(table, label);
    this.box = keepInBox(table);
    // (a row still to go in goes in at once)
    const rowAt = (index) => {
      const { session } = this.rows;
      if (!session || index < 0 || index >= session.pauses.length) return null;
      return this.rows.rowOf(index) ?? (this.rows.fillIn(), this.rows.rowOf(index));
    };
    installKeys(this.body, show, this.box.reveal, rowAt);
    this.columns(program);
  }

  // The session whose rows the table holds (the last run's, once it has
  // ended), or null.
  get session() {
    return this.rows.session;
  }

  // A column for each variable of each function, main's first, in place of
  // those before.
  columns(program) {
    this.layout = columnsOf(program);
    this.rows.columns = this.layout;
    this.rows.clear(null);
    this.unhint?.();
    this.unhint = setColumns(this.table, this.layout, this.label);
  }

  // The rows of the session's pauses, with the one shown marked and
  // brought into sight: rows of the session's own kind, where it brings
  // one (session.Rows), the last of the other kind kept aside.
  sync(session) {
    const { Rows: Kind = Rows } = session;
    if (this.rows.constructor !== Kind) {
      this.rows.clear(null);
      [this.rows, this.aside] = [this.aside?.constructor === Kind ? this.aside : new Kind(this.table, this.label), this.rows];
      this.rows.columns = this.layout;
    }
    this.box.soon(this.rows.sync(session));
  }

  // The session's rows as CSV, headed in the page's language; or those
  // of its pauses from to to, the head with the first.
  csv(session, from, to) {
    return sessionCsv(session, this.layout, this.label, from, to);
  }
}
