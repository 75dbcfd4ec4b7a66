// A long run's record, kept small: a changed program's Worker makes its
// pauses (call-stepper.js) and sends them to the page in batches, each
// pause as what changed since the pause before, in a few 32-bit words; the
// page keeps those words and makes a pause whole again only when it is
// shown (the trace table, the timeline, a step back).  A loop's pause takes
// some 30 bytes so, where a pause as objects takes over 400.
//
// Each pause is its line and its depth, and the words that change the
// call stack of the pause before into its own: a call gone, a call made, a
// variable's new value (an int as itself, other text by its index into the
// batch's texts, a reason or a reference by its index into its others),
// an outer call's line, what std::cout holds, what returned, which of the
// variables of the call paused in changed.  A word is its kind in the low
// four bits and a number (a variable's index, a depth, a function) above.
const INT = 1, TEXT = 2, OTHER = 3, AT = 4, CALL = 5, DEPTH = 6, LINE = 7, HELD = 8, RETURNED = 9, CHANGED = 10;
const FOLLOWED = new Set([INT, TEXT, OTHER, CALL, HELD, RETURNED]); // by a word of their own
const DECLARATION = { reason: "declaration" }, SCOPE = { reason: "scope" };
const word = (kind, number) => kind | (number << 4);
const MARKS = 512; // pauses at least between two copies of the calls, from which a pause is made whole
const copied = (stack) => stack.map((call) => ({ ...call, cells: call.cells.slice() }));

// How a variable of a pause is kept: an int, a text, or anything else
// (without its name, which its function's table gives).
function cell({ value, reason, type, refers }) {
  if (reason === "declaration") return DECLARATION;
  if (reason === "scope") return SCOPE;
  if (reason !== undefined) return { reason, type };
  if (refers !== undefined) return { value, refers };
  const number = Number(value);
  return (number | 0) === number && String(number) === value ? number : value;
}
const same = (a, b) => a === b || (typeof a === "object" && typeof b === "object" && a.reason === b.reason &&
                                   a.type === b.type && a.value === b.value && a.refers === b.refers);

// The Worker's side: add(pause, stack) takes each pause as CallStepper
// made it, with its call stack (main's first, each call with the frame it
// showed), and take() gives the batch made since the last take, to be
// posted.  bytes: about what the page keeps of every pause so far.
export function encoder() {
  let words = [], lines = [], depths = [], ends = [], texts = [], others = [];
  let before = []; // the calls at the pause before, main's first: { call, shown, cells }
  let held = "";
  const value = (v, kept) => {
    if (typeof kept === "number") words.push(word(INT, v), kept);
    else if (typeof kept === "string") {
      words.push(word(TEXT, v), texts.push(kept) - 1);
      made.bytes += 24 + 2 * kept.length;
    } else if (kept === DECLARATION || kept === SCOPE) words.push(word(OTHER, v), kept === SCOPE ? -1 : -2);
    else {
      words.push(word(OTHER, v), others.push(kept) - 1);
      made.bytes += 64 + 2 * String(kept.value ?? kept.type).length;
    }
  };
  const made = {
    bytes: 0,
    get size() {
      return lines.length;
    },
    add(pause, stack) {
      const start = words.length;
      let common = 0; // the calls still there since the pause before
      while (common < stack.length && common < before.length && stack[common] === before[common].call) common += 1;
      if (common < before.length) words.push(word(DEPTH, common));
      const now = [];
      stack.forEach((call, n) => {
        const shown = call.frameShown, old = before[n];
        if (n < common && old.shown === shown) {
          now.push(old);
          return;
        }
        const cells = shown.variables.map(cell);
        const outer = n < stack.length - 1;
        if (n < common) {
          words.push(word(AT, n));
          if (outer && old.shown.line !== shown.line) words.push(word(LINE, shown.line));
          cells.forEach((kept, v) => { if (!same(kept, old.cells[v])) value(v, kept); });
        } else {
          words.push(word(CALL, call.f), outer ? shown.line : 0);
          cells.forEach((kept, v) => value(v, kept));
        }
        now.push({ call, shown, cells });
      });
      before = now;
      if (pause.held !== held) {
        held = pause.held;
        words.push(HELD, texts.push(held) - 1);
        made.bytes += 2 * (held?.length ?? 0);
      }
      if (pause.returned) words.push(RETURNED, others.push(pause.returned) - 1);
      const names = pause.variables.map(({ name }) => name);
      for (const name of pause.changes) words.push(word(CHANGED, names.indexOf(name)));
      lines.push(pause.line);
      depths.push(pause.depth);
      ends.push(words.length);
      made.bytes += 12 + 4 * (words.length - start);
    },
    // The batch, as { words, lines, depths, ends (each pause's end in words)
    // as Int32Arrays, to be transferred, texts, others }.
    take() {
      const batch = { words: Int32Array.from(words), lines: Int32Array.from(lines), depths: Int32Array.from(depths),
                      ends: Int32Array.from(ends), texts, others };
      words = [], lines = [], depths = [], ends = [], texts = [], others = [];
      return batch;
    },
  };
  return made;
}

// A column of 32-bit integers that grows as it is added to.
class Column {
  constructor() {
    this.array = new Int32Array(1024);
    this.length = 0;
  }
  append(from, offset = 0) {
    if (this.length + from.length > this.array.length) {
      const grown = new Int32Array(Math.max(2 * this.array.length, this.length + from.length));
      grown.set(this.array.subarray(0, this.length));
      this.array = grown;
    }
    for (let n = 0; n < from.length; n += 1) this.array[this.length + n] = from[n] + offset;
    this.length += from.length;
  }
}

// The largest index in sorted (an array of numbers) that is at most n, or -1.
function lastAtMost(sorted, n) {
  let low = 0, high = sorted.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (sorted[middle] <= n) low = middle + 1;
    else high = middle;
  }
  return low - 1;
}

// The page's side: the record of a run's pauses, as a session keeps them
// (an array of pauses would do as well, for a short run): length, at(n),
// which makes the pause whole ({ line, variables, held, changes,
// heldChanged, written, drawnTo, function, depth, frames, returned }, as
// CallStepper and record() of recording.js make them), and
// findIndex(test), whose test is given each pause's line and depth alone,
// in a pause of its own kind.  table: the program's (steps.json, with its
// functions).
export class Record {
  constructor(table) {
    this.functions = [{ name: "main", variables: table.variables }, ...(table.functions ?? [])];
    this.words = new Column();
    this.lines = new Column();
    this.depths = new Column();
    this.ends = new Column();
    this.texts = [];
    this.others = [];
    this.stack = []; // the calls at the last pause, main's first: { f, line, cells }
    this.held = "";
    this.marks = []; // the calls as they were after every so many pauses: { at, stack, held }
    this.markedAt = []; // those pauses
    this.writes = new Map(); // pause → what was written since the pause before, where anything was
    this.drawn = { at: [], to: [] }; // from which pause on the terminal had been written to which byte
    this.made = new Map(); // the pauses made whole last, by index
    this.cursor = null; // the calls as they were at the pause made last: { at, stack, held }
  }

  get length() {
    return this.lines.length;
  }

  // A batch of pauses from the Worker (encoder's take()), the first with
  // what was written before it, all with the terminal written to drawnTo.
  append(batch, written, drawnTo) {
    const first = this.length;
    if (!batch.lines.length) return;
    if (written) this.writes.set(first, written);
    if (this.drawn.to.at(-1) !== drawnTo) {
      this.drawn.at.push(first);
      this.drawn.to.push(drawnTo);
    }
    const texts = this.texts.length, others = this.others.length;
    for (const text of batch.texts) this.texts.push(text);
    for (const other of batch.others) this.others.push(other);
    // the words that name a text or another, renumbered into the record's
    const { words } = batch;
    for (let n = 0; n < words.length; n += 1) {
      const kind = words[n] & 15;
      if (kind === TEXT || kind === HELD) words[n + 1] += texts;
      else if ((kind === OTHER && words[n + 1] >= 0) || kind === RETURNED) words[n + 1] += others;
      if (FOLLOWED.has(kind)) n += 1;
    }
    const base = this.words.length;
    this.words.append(words);
    this.lines.append(batch.lines);
    this.depths.append(batch.depths);
    this.ends.append(batch.ends, base);
    for (let n = first; n < this.length; n += 1) {
      const said = this.play(n, this.stack);
      if (said.held !== undefined) this.held = said.held;
      const cells = this.stack.reduce((sum, { cells }) => sum + cells.length, 0);
      if (n - (this.markedAt.at(-1) ?? -Infinity) >= Math.max(MARKS, 4 * cells)) {
        this.marks.push({ stack: copied(this.stack), held: this.held });
        this.markedAt.push(n);
      }
    }
  }

  // Pause n's words played on stack: what changed since the pause before.
  // Gives what they said of the pause itself.
  play(n, stack) {
    const words = this.words.array;
    const said = { returned: null, changes: [], held: undefined };
    let call = stack.at(-1);
    for (let w = n ? this.ends.array[n - 1] : 0; w < this.ends.array[n]; w += 1) {
      const kind = words[w] & 15, number = words[w] >> 4;
      if (kind === DEPTH) {
        stack.length = number;
        call = stack.at(-1);
      } else if (kind === AT) call = stack[number];
      else if (kind === CALL) stack.push(call = { f: number, line: words[++w], cells: [] });
      else if (kind === LINE) call.line = number;
      else if (kind === INT) call.cells[number] = words[++w];
      else if (kind === TEXT) call.cells[number] = this.texts[words[++w]];
      else if (kind === OTHER) {
        const index = words[++w];
        call.cells[number] = index === -1 ? SCOPE : index === -2 ? DECLARATION : this.others[index];
      } else if (kind === HELD) said.held = this.texts[words[++w]];
      else if (kind === RETURNED) said.returned = this.others[words[++w]];
      else if (kind === CHANGED) said.changes.push(number);
    }
    stack.at(-1).line = this.lines.array[n];
    return said;
  }

  // The variables of a call, as a pause has them.
  variablesOf({ f, cells }) {
    return this.functions[f].variables.map(({ name }, v) => {
      const kept = cells[v];
      return typeof kept === "object" ? { name, ...kept } : { name, value: String(kept) };
    });
  }

  // Pause n made whole (n below 0: counted from the end), or undefined.
  at(n) {
    if (n < 0) n += this.length;
    if (!(n >= 0 && n < this.length)) return undefined;
    if (this.made.has(n)) return this.made.get(n);
    // from the calls as they were at the pause made last, where that is
    // nearer than a copy (as the rows of a table are made, one after
    // another), or from the copy
    const marked = lastAtMost(this.markedAt, n - 1);
    const from = marked >= 0 ? this.markedAt[marked] : -1;
    const start = this.cursor && this.cursor.at < n && this.cursor.at >= from ? this.cursor
      : { at: from, ...(marked >= 0 ? this.marks[marked] : { stack: [], held: "" }) };
    const stack = start === this.cursor ? start.stack : copied(start.stack);
    let { held } = start, said = null, before = held;
    for (let m = start.at + 1; m <= n; m += 1) {
      before = held;
      said = this.play(m, stack);
      if (said.held !== undefined) held = said.held;
    }
    this.cursor = { at: n, stack, held };
    const frames = stack.map((call) => ({ function: this.functions[call.f].name, line: call.line,
                                          variables: this.variablesOf(call) })).reverse();
    const { variables } = frames[0];
    const pause = {
      line: this.lines.array[n], variables, held, changes: said.changes.map((v) => variables[v].name),
      heldChanged: held !== before, written: this.writes.get(n) ?? "",
      drawnTo: this.drawn.to[lastAtMost(this.drawn.at, n)],
      function: frames[0].function, depth: frames.length, frames,
      ...(said.returned ? { returned: said.returned } : {}),
    };
    if (this.made.size >= 64) this.made.clear(); // (deleted one at a time, the oldest first, they would
    this.made.set(n, pause); //  slow a Map's iteration down in Firefox)
    return pause;
  }

  // The index of the first pause whose line and depth pass test(head, n),
  // or -1.
  findIndex(test) {
    const head = { line: 0, depth: 1 };
    for (let n = 0; n < this.length; n += 1) {
      head.line = this.lines.array[n];
      head.depth = this.depths.array[n];
      if (test(head, n)) return n;
    }
    return -1;
  }
}
