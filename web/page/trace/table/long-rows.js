// The trace table's rows for a changed program's run, which can be
// millions of pauses long: a run longer than WINDOW rows has only the rows
// around what the box shows in the document, between two spacers as tall
// as the rows they stand for, so that the box scrolls over the whole run:
// scrolling, the keys and the pause shown bring the rows they reach in.
// A changed program's session brings this kind of rows to the table
// (editing/changed-session.js); a shorter run's rows are rows.js's.
import { Rows } from "./rows.js";

const WINDOW = 400; // rows at most in the document
const MARGIN = 150; // rows kept in above and below the box's view, in a longer run
const TALLEST = 8e6; // px at most of the rows the spacers stand for: a browser lays out nothing much taller

export class LongRows extends Rows {
  constructor(table, label) {
    super(table, label);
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

  clear(session) {
    super.clear(session);
    this.window = null; // { from, to, step }: in a run longer than WINDOW, the pauses whose rows are in
  }

  sync(session) {
    if (session !== this.session) this.clear(session);
    if (!this.window && session.pauses.length <= WINDOW) return super.sync(session);
    this.table.setAttribute("aria-rowcount", String(session.pauses.length + 1)); // with the headers' row
    return this.mark(this.windowed(session.at));
  }

  // The row of the pause at index: in a longer run, brought in.
  rowOf(index) {
    return this.window ? this.windowed(index) : super.rowOf(index);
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
