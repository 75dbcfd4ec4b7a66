// The trace table's rows: one for each pause of a session, oldest first,
// with the row of the pause shown marked (aria-current="true"), each with
// its place among the table's rows for a screen reader (aria-rowindex, and
// aria-rowcount on the table).  A run to a late pause (a link's, or
// Continue's to a breakpoint) records many at once: the rows the box can
// show above the pause's own go in with it, and the ones before them a
// few hundred a task, from the frame after the one that draws it (the
// current row is brought into sight in that one), while the table is
// aria-busy.  They go in above rows that stay where they are in the box.
// (A changed program's run can be far longer: its session brings rows of
// its own kind, long-rows.js, which keep only those around the box in.)
import { pauseRow } from "./row.js";

const AT_ONCE = 24; // rows at most with the pause shown: more than the box's height
const A_TASK = 250;
const afterFrame = (then) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then)));

export class Rows {
  // table: the <table>; label(name): the page's text of that name.
  constructor(table, label) {
    this.table = table;
    this.body = table.tBodies[0];
    this.box = table.parentElement;
    this.label = label;
    this.clear(null);
  }

  // No rows, for session's.
  clear(session) {
    this.session = session;
    this.body.replaceChildren();
    this.count = 0; // the pauses with rows, but for those missing
    this.missing = null; // { from, to }: the pauses whose rows are still to go in
    this.table.removeAttribute("aria-busy");
    this.table.removeAttribute("aria-rowcount");
  }

  // The rows of the session's pauses, with the one shown marked; gives its
  // row.
  sync(session) {
    if (session !== this.session) this.clear(session);
    const { pauses } = session;
    this.table.setAttribute("aria-rowcount", String(pauses.length + 1)); // with the headers' row
    if (pauses.length - this.count > AT_ONCE) {
      this.fillIn(); // any still missing from before first
      this.missing = { from: this.count, to: pauses.length - AT_ONCE };
      this.count = this.missing.to;
      this.table.setAttribute("aria-busy", "true");
      const later = () => {
        if (!this.missing || this.session !== session) return;
        this.fillIn(A_TASK);
        if (this.missing) afterFrame(later);
      };
      afterFrame(later);
    }
    const rows = [];
    for (let n = this.count; n < pauses.length; n += 1) rows.push(this.made(n));
    this.body.append(...rows);
    this.count = pauses.length;
    if (!this.rowOf(session.at)) this.fillIn(); // a pause among those missing is shown
    return this.mark(this.rowOf(session.at));
  }

  // The row of the pause at index, marked as the one shown.
  mark(current) {
    for (const row of this.body.querySelectorAll('[aria-current="true"]')) {
      row.removeAttribute("aria-current");
      row.tabIndex = -1;
    }
    current.setAttribute("aria-current", "true");
    current.tabIndex = 0;
    return current;
  }

  made(index) {
    const row = pauseRow(this.session.pauses.at(index), index + 1, this.label, this.columns);
    row.setAttribute("aria-rowindex", String(index + 2));
    return row;
  }

  // The row of the pause at index, or null where it is still missing.
  rowOf(index) {
    const { missing } = this;
    if (!missing || index < missing.from) return this.body.rows[index];
    return index >= missing.to ? this.body.rows[index - (missing.to - missing.from)] : null;
  }

  // Up to count of the missing rows go in (all, without count), the latest
  // first, above the rows after them.
  fillIn(count = Infinity) {
    const { missing } = this;
    if (!missing) return;
    const from = Math.max(missing.from, missing.to - count);
    const rows = [];
    for (let n = from; n < missing.to; n += 1) rows.push(this.made(n));
    // (where the browser does not anchor the box's scroll, by hand)
    const anchored = CSS.supports("overflow-anchor", "auto") && getComputedStyle(this.box).overflowAnchor !== "none";
    const height = anchored ? 0 : this.box.scrollHeight;
    this.body.rows[missing.from].before(...rows);
    if (!anchored) this.box.scrollTop += this.box.scrollHeight - height;
    missing.to = from;
    if (missing.to > missing.from) return;
    this.missing = null;
    this.table.removeAttribute("aria-busy");
  }
}
