// The trace table: one row for each pause that a run has recorded, oldest
// first, as a teacher draws it by hand: the pause's number, its line, each
// of main's variables (a value, or why there is none), what the program
// wrote since the pause before, and what std::cout holds.  A value that
// changed since the row before is marked with "*"; a missing one shows a
// short mark for its reason (the legend says which), and says the reason
// to a screen reader.  Each cell keeps to one line, in columns of set
// widths, so that a new row never changes a column's width; a cell's whole
// text shows on hover (title) where it may be cut, and the whole row's
// while the row has the focus.  The row of
// the pause shown carries aria-current="true", and is kept in view inside
// the table's own box.  A row, clicked or given Enter, shows its pause;
// the arrow keys move between rows.  The same rows, as CSV, for a
// spreadsheet, with every reason in full.
import { toCsv } from "./csv.js";

const REASONS = { scope: "outOfScope", declaration: "notDeclared", type: "notRead" };

// A run to a late pause (a link's, or Continue's to a breakpoint) records
// many at once: the rows the box can show above the pause's own go in with
// it, and the ones before them a few hundred a task, from the frame after
// the one that draws it (the current row is brought into sight in that
// one), while the table is aria-busy.  They go in above rows that stay
// where they are in the box.
const AT_ONCE = 24; // rows at most with the pause shown: more than the box's height
const A_TASK = 250;
const afterFrame = (then) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then)));

// The program's text as a cell shows it: each line end marked with ↵.
const marked = (text) => text.replaceAll("\n", "\u21b5");

export class TraceTable {
  // table: the <table>, its body empty; names: main's variables, in order;
  // label(name): the page's text of that name; show(index): shows the
  // recorded pause at index, false where it cannot now.
  constructor(table, names, label, show) {
    this.table = table;
    this.body = table.tBodies[0];
    this.box = table.parentElement; // the box that scrolls
    this.label = label;
    // The box is drawn only while in sight (content-visibility), and the
    // current row brought into it only then: a link to a late pause lays
    // out its hundred rows only once they can be seen.
    this.inSight = false;
    this.due = null; // the row to bring into sight, once the box is
    this.queued = false; // whether it is to be brought once this task's writes are done
    new IntersectionObserver((entries) => {
      this.inSight = entries.at(-1).isIntersecting;
      if (this.inSight && this.due) this.reveal(this.due);
    }).observe(this.box);
    this.columns(names);
    const activate = (row) => row?.dataset.pause && show(Number(row.dataset.pause) - 1);
    this.body.addEventListener("click", (event) => activate(event.target.closest("tr")));
    this.body.addEventListener("keydown", (event) => {
      const row = event.target.closest("tr");
      if (!row || event.target !== row) return;
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        activate(row);
      } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        const next = event.key === "ArrowUp" ? row.previousElementSibling : row.nextElementSibling;
        if (next) this.focus(next);
      }
    });
  }

  // A column for each of main's variables, in place of those before (a
  // changed program has others).
  columns(names) {
    this.names = names;
    this.clear(null);
    const { table } = this;
    for (const header of table.tHead.querySelectorAll("th.variable")) header.remove();
    const written = table.tHead.querySelector('[data-text="written"]');
    for (const name of names) {
      const header = document.createElement("th");
      header.scope = "col";
      header.className = "variable";
      // as wide as its name, or five digits and the mark of a change
      header.style.width = `${(Math.max(name.length, 6) * 0.62 + 1).toFixed(2)}em`;
      header.append(Object.assign(document.createElement("code"), { textContent: name }));
      written.before(header);
    }
    // The table's least width, in rem: the pause's, the line's and the
    // variables' columns, and some 8 rem for each of the program's text.
    const least = 24 + names.length * 4.3;
    table.style.setProperty("--least", `${least}rem`);
    // Where the window is narrower than that (with the page's padding and
    // the box's border), the box scrolls sideways, and a hint above it
    // says so.
    const sideways = this.box.previousElementSibling;
    const narrow = matchMedia(`(max-width: calc(${least + 1}rem + 2px))`);
    const hint = () => { sideways.hidden = !narrow.matches; };
    this.narrow?.removeEventListener("change", this.hint);
    Object.assign(this, { narrow, hint });
    narrow.addEventListener("change", hint);
    hint();
  }

  // The rows of the session's pauses, with the one shown marked.
  sync(session) {
    if (session !== this.session) this.clear(session);
    const { pauses } = session;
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
    for (let n = this.count; n < pauses.length; n += 1) rows.push(this.row(pauses[n], n + 1));
    this.body.append(...rows);
    this.count = pauses.length;
    if (!this.rowOf(session.at)) this.fillIn(); // a pause among those missing is shown
    const current = this.rowOf(session.at);
    for (const row of this.body.querySelectorAll('[aria-current="true"]')) {
      row.removeAttribute("aria-current");
      row.tabIndex = -1;
    }
    current.setAttribute("aria-current", "true");
    current.tabIndex = 0;
    // Brought into sight once the rest of the pause's view is written too,
    // still before its frame: a layout read now would lay the page out
    // twice, and one in the next frame would show the row out of sight
    // for a frame.
    this.due = current;
    if (this.inSight && !this.queued) {
      this.queued = true;
      queueMicrotask(() => {
        this.queued = false;
        if (this.due) this.reveal(this.due);
      });
    }
  }

  // No rows, for session's.
  clear(session) {
    this.session = session;
    this.body.replaceChildren();
    this.count = 0; // the pauses with rows, but for those missing
    this.missing = null; // { from, to }: the pauses whose rows are still to go in
    this.table.removeAttribute("aria-busy");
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
    for (let n = from; n < missing.to; n += 1) rows.push(this.row(this.session.pauses[n], n + 1));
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

  row(pause, number) {
    const row = document.createElement("tr");
    row.dataset.pause = String(number);
    row.dataset.line = String(pause.line);
    row.tabIndex = -1;
    const header = Object.assign(document.createElement("th"), { scope: "row", textContent: String(number) });
    const line = Object.assign(document.createElement("td"), { textContent: String(pause.line) });
    row.append(header, line);
    for (const variable of pause.variables) {
      const cell = document.createElement("td");
      cell.dataset.name = variable.name;
      if ("value" in variable) {
        cell.dataset.value = String(variable.value);
        cell.append(String(variable.value));
        if (cell.dataset.value.length > 5) cell.title = cell.dataset.value;
      } else {
        // the mark drawn by the style sheet (data-reason), the reason's words
        // unseen; for a type the page does not read, the type's name in its place
        cell.dataset.reason = variable.reason;
        if (variable.reason === "type") cell.append(variable.type, " ");
        const reason = Object.assign(document.createElement("span"), { className: "reason unseen" });
        reason.dataset.text = REASONS[variable.reason];
        reason.textContent = this.label(reason.dataset.text);
        cell.append(reason);
      }
      if (pause.changes.includes(variable.name)) this.markChanged(cell);
      row.append(cell);
    }
    const written = document.createElement("td");
    written.dataset.written = pause.written;
    if (pause.written) written.title = written.textContent = marked(pause.written);
    const held = document.createElement("td");
    if (pause.held !== null) {
      held.dataset.held = pause.held;
      if (pause.held) held.title = held.textContent = marked(pause.held);
      if (pause.heldChanged && pause.held) {
        // the text cut short of the mark, which stays in sight
        const text = Object.assign(document.createElement("span"), { className: "text" });
        text.append(...held.childNodes);
        held.append(text);
      }
      if (pause.heldChanged) this.markChanged(held);
    }
    row.append(written, held);
    return row;
  }

  // "*" for the eye, and the word for a screen reader.
  markChanged(cell) {
    cell.dataset.changed = "";
    const mark = Object.assign(document.createElement("span"), { className: "mark", textContent: "*" });
    mark.setAttribute("aria-hidden", "true");
    const word = Object.assign(document.createElement("span"), { className: "unseen", textContent: this.label("changed") });
    word.dataset.text = "changed";
    cell.append(mark, " ", word);
  }

  focus(row) {
    for (const other of this.body.querySelectorAll('tr[tabindex="0"]')) other.tabIndex = -1;
    row.tabIndex = 0;
    row.focus({ preventScroll: true });
    this.reveal(row);
  }

  // The row in sight inside the box, under its headers; the page itself
  // does not move.
  reveal(row) {
    this.due = null;
    const box = this.box.getBoundingClientRect();
    const at = row.getBoundingClientRect();
    const top = box.top + this.table.tHead.offsetHeight;
    if (at.top < top) this.box.scrollTop -= top - at.top;
    else if (at.bottom > box.bottom) this.box.scrollTop += at.bottom - box.bottom;
  }

  // The session's rows as CSV, headed in the page's language.
  csv(session) {
    const header = [this.label("pauseNumber"), this.label("line"), ...this.names, this.label("written"), this.label("heldShort")];
    const rows = session.pauses.map((pause, n) => [
      n + 1, pause.line,
      ...pause.variables.map((variable) => ("value" in variable ? variable.value
        : variable.reason === "type" ? `${variable.type} (${this.label("notRead")})` : this.label(REASONS[variable.reason]))),
      pause.written, pause.held ?? "",
    ]);
    return toCsv([header, ...rows]);
  }
}
