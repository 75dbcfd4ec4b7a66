// A long run's record (record.js): what the Worker's encoder makes of each
// pause and the page's record makes whole again must be the pause as it
// was made, whichever pause is asked for and in whatever order: through
// calls made and gone, a recursion deeper than the copies kept, every kind
// of value, what std::cout holds and what a call gave back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Record, encoder } from "../page/stepping/record.js";

const table = {
  variables: [{ name: "n" }, { name: "nama" }, { name: "p" }],
  functions: [{ name: "turun", variables: [{ name: "k" }, { name: "sisa" }] },
              { name: "turun", variables: [{ name: "x" }] }], // an overload: the same name, its own variables
};

// A run as a CallStepper makes it: each pause, handed to seen(pause, stack)
// as it is made, with its call stack (main's first, each call with the
// frame it shows, the same object where nothing in it changed), as the
// Worker hands them to the encoder.
function run(seen = () => {}) {
  const pauses = [];
  const main = { f: 0, frameShown: null };
  const stack = [main];
  const frame = (call, line, variables) => {
    const last = call.frameShown;
    call.frameShown = last && last.line === line && JSON.stringify(last.variables) === JSON.stringify(variables) ? last
      : { function: ["main", "turun", "turun"][call.f], line, variables };
  };
  let held = "";
  const pauseAt = (line, changes = [], extra = {}) => {
    const frames = stack.map((call) => call.frameShown).reverse();
    const pause = { line, variables: frames[0].variables, held, changes, function: frames[0].function,
                    depth: frames.length, frames, ...extra };
    seen(pause, stack, pauses.length);
    pauses.push(pause);
  };
  frame(main, 10, [{ name: "n", reason: "declaration" }, { name: "nama", reason: "scope" },
                   { name: "p", reason: "type", type: "std::map<int, int>" }]);
  pauseAt(10);
  frame(main, 11, [{ name: "n", value: "5" }, { name: "nama", value: "\"Budi\"" },
                   { name: "p", reason: "type", type: "std::map<int, int>" }]);
  pauseAt(11, ["n", "nama"]);
  // down 700 calls and back up: more pauses than between two copies
  for (let depth = 1; depth <= 700; depth += 1) {
    const call = { f: 1 };
    stack.push(call);
    frame(stack.at(-2), stack.at(-2) === main ? 12 : 3, stack.at(-2).frameShown.variables);
    frame(call, 2, [{ name: "k", value: String(depth) }, { name: "sisa", reason: "declaration" }]);
    pauseAt(2, ["k"]);
    frame(call, 3, [{ name: "k", value: String(depth) }, { name: "sisa", value: String(-depth), refers: "k" }]);
    pauseAt(3, ["sisa"]);
  }
  held = "turun ";
  for (let depth = 700; depth >= 1; depth -= 1) {
    stack.pop();
    const caller = stack.at(-1);
    frame(caller, caller === main ? 13 : 4, caller.frameShown.variables);
    pauseAt(caller === main ? 13 : 4, [], { returned: { function: "turun", value: String(depth) } });
  }
  held = "";
  // an overload called twice in a row from the same line: two calls, each its own
  for (const x of ["1.5", "2.25"]) {
    const call = { f: 2 };
    stack.push(call);
    frame(call, 7, [{ name: "x", value: x }]);
    pauseAt(7, ["x"]);
    stack.pop();
  }
  frame(main, 14, [{ name: "n", value: "-2147483648" }, { name: "nama", value: "\"\"" },
                   { name: "p", value: "→ n", refers: undefined }]);
  pauseAt(14, ["n", "nama"]);
  return pauses;
}

// The run's pauses, and the record the page makes of them, in batches cut
// after the pauses in cuts (as output came there).
function recorded(cuts) {
  const record = new Record(table);
  const batch = encoder();
  const pauses = run((pause, stack, n) => {
    batch.add(pause, stack);
    if (!cuts.has(n)) return;
    const first = n + 1 - batch.size; // the batch's first pause
    record.append(batch.take(), `written before ${first}`, n);
  });
  record.append(batch.take(), "", pauses.length);
  return { pauses, record };
}

// What a pause of the page holds, as the record makes it whole.
const expected = (pauses, n, written, drawnTo) => {
  const pause = pauses[n];
  const before = n ? pauses[n - 1].held : "";
  const clean = (variables) => variables.map((variable) =>
    Object.fromEntries(Object.entries(variable).filter(([, value]) => value !== undefined)));
  return { ...pause, variables: clean(pause.variables), heldChanged: pause.held !== before, written, drawnTo,
           frames: pause.frames.map((frame) => ({ ...frame, variables: clean(frame.variables) })) };
};

test("every pause comes back as it was made, in order, backwards and at random", () => {
  const { pauses, record } = recorded(new Set([0, 1, 600, 1401]));
  assert.equal(pauses.length, 2 + 1400 + 700 + 2 + 1);
  assert.equal(record.length, pauses.length);
  const writtenAt = new Map([[0, "written before 0"], [1, "written before 1"], [2, "written before 2"],
                             [601, "written before 601"]]);
  const drawnAt = (n) => (n === 0 ? 0 : n === 1 ? 1 : n <= 600 ? 600 : n <= 1401 ? 1401 : pauses.length);
  const check = (n) => assert.deepEqual(record.at(n), expected(pauses, n, writtenAt.get(n) ?? "", drawnAt(n)), `pause ${n + 1}`);
  for (let n = 0; n < pauses.length; n += 1) check(n);
  for (let n = pauses.length - 1; n >= 0; n -= 7) check(n);
  for (const n of [1403, 0, 2104, 701, 1402, 2, 1200, 2103]) check(n);
  assert.deepEqual(record.at(-1), record.at(pauses.length - 1));
  assert.equal(record.at(pauses.length), undefined);
});

test("a pause's values, literally: a recursion's deepest call, a return, an overload, the last", () => {
  const { record } = recorded(new Set());
  const deepest = record.at(1401);
  assert.deepEqual([deepest.line, deepest.depth, deepest.function, deepest.changes], [3, 701, "turun", ["sisa"]]);
  assert.deepEqual(deepest.variables, [{ name: "k", value: "700" }, { name: "sisa", value: "-700", refers: "k" }]);
  assert.deepEqual(deepest.frames.at(-1), { function: "main", line: 12, variables: [
    { name: "n", value: "5" }, { name: "nama", value: "\"Budi\"" }, { name: "p", reason: "type", type: "std::map<int, int>" }] });
  const back = record.at(1402);
  assert.deepEqual([back.line, back.depth, back.returned, back.held, back.heldChanged],
                   [4, 700, { function: "turun", value: "700" }, "turun ", true]);
  const overload = record.at(2103);
  assert.deepEqual([overload.function, overload.depth, overload.variables, overload.held, overload.heldChanged],
                   ["turun", 2, [{ name: "x", value: "2.25" }], "", false]);
  assert.deepEqual(record.at(2104).variables, [{ name: "n", value: "-2147483648" }, { name: "nama", value: "\"\"" },
                                               { name: "p", value: "→ n" }]);
});

test("findIndex reads each pause's line and depth, from the first", () => {
  const { record } = recorded(new Set([100]));
  assert.equal(record.findIndex((pause) => pause.depth === 701), 1400);
  assert.equal(record.findIndex((pause, n) => n > 1402 && pause.line === 13), 2101);
  assert.equal(record.findIndex((pause) => pause.line === 99), -1);
});
