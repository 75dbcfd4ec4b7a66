// The trace table's rows: one for each pause of a session, oldest first,
// with the row of the pause shown marked (aria-current="true"), each with
// its place among the table's rows for a screen reader (aria-rowindex, and
// aria-rowcount on the table).  A run to a late pause (a link's, or
// Continue's to a breakpoint) records many at once: the rows the box can
// show above the pause's own go in with it, and the ones before them a
// few hundred a task, from the frame after the one that draws it (the
// current row is brought into sight in that one), while the table is
// aria-busy.  They go in above rows that stay where they are in the box.
// A run longer than WINDOW rows has only the rows around what the box
// shows in the document, between two spacers as tall as the rows they
// stand for, so that the box scrolls over the whole run: scrolling, the
// keys and the pause shown bring the rows they reach in.
import { pauseRow } from "./row.js";

const AT_ONCE = 24; // rows at most with the pause shown: more than the box's height
const A_TASK = 250;
const WINDOW = 400; // rows at most in the document
const MARGIN = 150; // rows kept in above and below the box's view, in a longer run
const TALLEST = 8e6; // px at most of the rows the spacers stand for: a browser lays out nothing much taller
const afterFrame = (then) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then)));

export class Rows {
  // table: the <table>; label(name): the page's text of that name.
  constructor(table, label) {
    this.table = table;
    this.body = table.tBodies[0];
    this.box = table.parentElement;
    this.label = label;
    this.clear(null);
    let queued = false;
    this.box.addEventListener("scroll", () => {
      if (!this.window || queued) return;
      queued = true;
      requestAnimationFrame(() => {
        queued = false;
        if (this.window) this.follow();
      });
    }, { passive: true });
  }

  // No rows, for session's.
  clear(session) {
    this.session = session;
    this.body.replaceChildren();
    this.count = 0; // the pauses with rows, but for those missing
    this.missing = null; // { from, to }: the pauses whose rows are still to go in
    this.window = null; // { from, to }: in a run longer than WINDOW, the pauses whose rows are in
    this.table.removeAttribute("aria-busy");
    this.table.removeAttribute("aria-rowcount");
  }

  // The rows of the session's pauses, with the one shown marked; gives its
  // row.
  sync(session) {
    if (session !== this.session) this.clear(session);
    const { pauses } = session;
    this.table.setAttribute("aria-rowcount", String(pauses.length + 1)); // with the headers' row
    if (this.window || pauses.length > WINDOW) return this.mark(this.windowed(session.at));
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

  // The row of the pause at index, or null where it is still missing (in
  // a longer run, brought in).
  rowOf(index) {
    if (this.window) return this.windowed(index);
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

  // In a run longer than WINDOW: the row of the pause at index, with the
  // rows around it in, and those far from it out.
  windowed(index) {
    const count = this.session.pauses.length;
    if (!this.window) {
      this.fillIn();
      this.window = { from: 0, to: this.count };
      const spacer = () => {
        const row = Object.assign(document.createElement("tr"), { className: "spacer" });
        row.setAttribute("aria-hidden", "true");
        row.append(Object.assign(document.createElement("td"), { colSpan: this.table.tHead.rows[0].cells.length }));
        return row;
      };
      [this.above, this.below] = [spacer(), spacer()];
      this.body.prepend(this.above);
      this.body.append(this.below);
    }
    const { from, to } = this.window;
    const reaches = to === this.count; // the rows in run to the last one: they follow the run on
    if (index < from || (index >= to && !(reaches && index < count))) this.place(index - MARGIN, count, index);
    else if (count !== this.count) this.place(reaches ? Math.max(from, count - WINDOW) : from, count, index);
    this.count = count;
    return this.body.querySelector(`tr[data-pause="${index + 1}"]`);
  }

  // The rows from first (kept to the run) in, WINDOW of them at most, and
  // the spacers as tall as the rows they stand for; rows that stay in are
  // not moved, so that the focus and the box's scroll stay where they are.
  // In a run so long that its rows would be too tall together, a spacer
  // stands for less than a row's height a row (step), and the box is
  // scrolled to have the pause at index top (with a fraction) at its top.
  place(first, count, top) {
    const from = Math.max(0, Math.min(first, count - WINDOW));
    const to = Math.min(count, from + WINDOW);
    const was = this.window;
    const height = this.height();
    for (const row of [...this.body.querySelectorAll("tr[data-pause]")]) {
      const n = Number(row.dataset.pause) - 1;
      if (n < from || n >= to) row.remove();
    }
    const keptFrom = Math.max(from, was.from);
    const keptTo = Math.min(to, was.to);
    const before = [];
    const after = [];
    if (keptFrom >= keptTo) {
      for (let n = from; n < to; n += 1) after.push(this.made(n));
    } else {
      for (let n = from; n < keptFrom; n += 1) before.push(this.made(n));
      for (let n = keptTo; n < to; n += 1) after.push(this.made(n));
    }
    this.above.after(...before);
    this.below.before(...after);
    const step = Math.min(height, TALLEST / count);
    this.window = { from, to, step };
    this.above.style.height = `${from * step}px`;
    this.below.style.height = `${(count - to) * step}px`;
    const row = step < height && this.body.querySelector(`tr[data-pause="${Math.floor(top) + 1}"]`);
    if (row) this.box.scrollTop = row.offsetTop - this.table.tHead.offsetHeight + (top % 1) * height;
  }

  // Every row keeps to one line, this high.
  height() {
    return this.body.querySelector("tr[data-pause]")?.offsetHeight || 24;
  }

  // The pause (an index, with a fraction) at the box's scroll offset y, as
  // the window lays the rows out.
  indexAt(y, height) {
    const { from, to, step = height } = this.window;
    const at = Math.max(0, y - this.table.tHead.offsetHeight);
    const rows = from * step;
    return at < rows ? at / step : at < rows + (to - from) * height ? from + (at - rows) / height
      : to + (at - rows - (to - from) * height) / step;
  }

  // The box scrolled: the rows of what it shows now in, where it nears an
  // edge of those in.
  follow() {
    const height = this.height();
    const top = this.indexAt(this.box.scrollTop, height);
    const first = Math.floor(top);
    const last = first + Math.ceil(this.box.clientHeight / height);
    const { from, to } = this.window;
    const count = this.session.pauses.length;
    if ((first < from + MARGIN / 2 && from > 0) || (last > to - MARGIN / 2 && to < count)) {
      this.place(first - MARGIN, count, top);
    }
  }
}
