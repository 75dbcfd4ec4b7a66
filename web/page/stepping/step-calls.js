// The calls that make main steppable, and their table: pure functions of
// text, run by the build under node (web/tools/steps.mjs) and meant for the
// page too, so that any main.cpp is stepped by the same code.
//
// instrument() puts `call __deret_step(K, frame)` at each statement row
// (`.loc` with is_stmt) of main.cpp in main, from the end of its prologue
// on, before the row's first instruction (inside the loop, where the row
// begins one), into the assembly that clang -S writes for wasm32-wasi at
// -O0 -g.  K counts the calls from 0; frame is the wasm local that holds
// main's frame base.  The three instructions take from the value stack
// just what they put on it, so a call is in place wherever a row begins.
//
// mainTable() takes what was read of main's DWARF, from the module's bytes
// by dwarf.js's readMain() (what the build does) or from what
// llvm-dwarfdump prints of it by readText() (its `--name=main
// --show-children`, its `--debug-line`, and the entries of the types of
// main's variables, which missingTypes() names), and gives for each call
// its line and its address in the code (one statement row a call, in
// order: checked), main's frame base local (checked against the calls')
// and main's local variables, each with its frame offset, its
// declaration's line, the address ranges of its scope and its type.
// table() is readText() and mainTable() in one.
//
// Both take the output of LLVM 14 and of LLVM 21: LLVM 21's compiler
// keeps values on the value stack within a row and declares every
// function at the top, and dwarfdump from LLVM 17 on prints an op index in
// each row of a line table.  Each throws a StepsError that says why it
// cannot.

export const HOOK = "__deret_step";
export const ENTER = "__deret_enter";
const MAIN = "__original_main"; // main() without parameters, as wasi-libc names it

// A call's leaving, by what the function gives back: the value goes
// through the call and stays on the stack for its return.
const LEAVE = { "": ["__deret_leave", "() -> ()", "leave"] };
for (const type of ["i32", "i64", "f32", "f64"]) LEAVE[type] = [`__deret_leave_${type}`, `(${type}) -> (${type})`, `leave_${type}`];

const hex = (text) => parseInt(text, 16);

export class StepsError extends Error {
  name = "StepsError";
}

const isInstruction = (words) =>
  words.length > 0 && !words[0].startsWith(".") && !words[0].startsWith("#") && !words[0].endsWith(":");

// The file number that main's rows are in: main.cpp's.
function mainFile(lines) {
  const at = lines.findIndex((line) => line.startsWith(`${MAIN}:`));
  if (at < 0) throw new StepsError(`no statement found in ${MAIN}`);
  for (const line of lines.slice(at)) {
    const loc = /^\s*\.loc\s+(\d+)\s/.exec(line);
    if (loc) return Number(loc[1]);
    if (line.trim() === "end_function") break;
  }
  throw new StepsError(`no statement found in ${MAIN}`);
}

// The calls put into one function of main.cpp (lines: its assembly, from
// its label to its end_function): `call __deret_step(K, frame)` at each
// statement row from the end of its prologue on; and in any function but
// main, `call __deret_enter(F, frame)` where its body begins and a call
// of a __deret_leave before each of its returns.  count: the calls before
// it.  Gives { out, lines (of its step calls), frame } or null, for a
// function with no statement row.
function instrumentFunction(lines, count, main, index) {
  const out = [];
  const rows = [];
  let started = false; // past the prologue's end
  let isStmt = true; // sticky from one .loc to the next, as in DWARF
  let file = null;
  let frame = null;
  let previous = null; // the instruction before, in the prologue
  let pending = null; // the line of a call still to be put in
  let entered = main.is; // main is entered by the run itself
  let result = null;
  const frameGet = () => (frame === null ? "\ti32.const\t0" : `\tlocal.get\t${frame}`);
  for (const line of lines) {
    const words = line.trim().split(/\s+/).filter(Boolean);
    const instruction = isInstruction(words);
    if (instruction && !entered && pending !== null) {
      out.push(`\ti32.const\t${index}`, frameGet(), `\tcall\t${ENTER}`);
      entered = true;
    }
    // A call goes in before the row's first instruction, but inside a loop
    // that the row begins: a loop's branch back goes to just after its
    // "loop", and must come past the call again.
    if (instruction && pending !== null && words[0] !== "loop" && words[0] !== "block") {
      out.push(`\ti32.const\t${count + rows.length}`, frameGet(), `\tcall\t${HOOK}`);
      rows.push(pending);
      pending = null;
    }
    if (!main.is && entered && (words[0] === "return" || (words[0] === "end_function" && !/^(return|unreachable)$/.test(previous)))) {
      out.push(`\tcall\t${LEAVE[result ?? ""][0]}`);
    }
    out.push(line);
    if (words[0] === ".functype" && result === null) {
      const results = /->\s*\(([^)]*)\)/.exec(line)?.[1].trim() ?? "";
      if (!(results in LEAVE)) return null; // several values: not a function of a first course
      result = results;
    }
    if (instruction) {
      // The frame: the stack pointer less the frame's size, set into a
      // local (the table checks it against DWARF's frame base).
      if (!started && frame === null && previous === "i32.sub" && words[0] === "local.set") frame = Number(words[1]);
      previous = words[0];
    }
    const loc = /^\s*\.loc\s+(\d+)\s+(\d+)\s+(\d+)(.*)/.exec(line);
    if (!loc) continue;
    const [number, row, rest] = [Number(loc[1]), Number(loc[2]), loc[4]];
    file ??= number;
    if (file !== main.file) return null; // a function of a header: the library's
    const flag = /is_stmt\s+([01])/.exec(rest);
    if (flag) isStmt = flag[1] === "1";
    started ||= rest.includes("prologue_end");
    if (started && isStmt) {
      if (frame === null && main.is) throw new StepsError(`no frame base in the prologue of ${MAIN}`);
      pending = row;
    }
  }
  return rows.length ? { out, lines: rows, frame, result } : null;
}

// The assembly with the calls in: { text, lines (of the calls, K order),
// frame (main's), functions (the others of main.cpp, in order: { symbol,
// frame, result }) }; with functions false, in main alone.
export function instrument(assembly, { functions: all = true } = {}) {
  const text = assembly.split("\n");
  const file = mainFile(text);
  const named = new Set([...assembly.matchAll(/^\t\.type\t([^,\s]+),@function$/gm)].map((m) => m[1]));
  const out = [];
  const lines = [];
  const functions = [];
  let frame = null;
  for (let at = 0; at < text.length; at += 1) {
    const label = /^([^\s:#]+):/.exec(text[at]);
    if (!label || !named.has(label[1])) {
      out.push(text[at]);
      continue;
    }
    let end = at;
    while (end < text.length && text[end].trim() !== "end_function") end += 1;
    const body = text.slice(at, end + 1);
    const symbol = label[1];
    const isMain = symbol === MAIN;
    const done = (isMain || all) && instrumentFunction(body, lines.length, { file, is: isMain }, functions.length);
    if (done) {
      lines.push(...done.lines);
      if (isMain) frame = done.frame;
      else functions.push({ symbol, frame: done.frame, result: done.result });
    }
    if (isMain && !done) throw new StepsError(`no statement found in ${MAIN}`);
    out.push(...(done ? done.out : body));
    at = end;
  }
  return { text: declared(out.join("\n")), lines, frame, functions };
}

// The C library's functions that the compiler calls of its own (a
// builtin, such as libc++'s char_traits uses to move a string's text),
// which LLVM 14 calls without declaring them.
const LIBCALLS = {
  memcpy: "(i32, i32, i32) -> (i32)", memmove: "(i32, i32, i32) -> (i32)", memset: "(i32, i32, i32) -> (i32)",
};

// The import, and a type for every function: LLVM 14's assembler wants it
// before the first call, and its compiler declares only the functions
// defined elsewhere (LLVM 21's declares all of them at the top, where a
// second declaration of the same type does no harm).
function declared(text) {
  const types = [...new Set(text.match(/^\t\.functype\t.*$/gm))];
  for (const [name, type] of Object.entries(LIBCALLS)) {
    const line = `\t.functype\t${name} ${type}`;
    if (new RegExp(`^\\tcall\\t${name}$`, "m").test(text) && !types.includes(line)) types.push(line);
  }
  types.sort();
  const imports = [[HOOK, "(i32, i32) -> ()", "step"]];
  if (text.includes(`\tcall\t${ENTER}\n`)) imports.push([ENTER, "(i32, i32) -> ()", "enter"]);
  for (const leave of Object.values(LEAVE)) if (text.includes(`\tcall\t${leave[0]}\n`)) imports.push(leave);
  for (const [name, type, as] of imports) {
    types.push(`\t.functype\t${name} ${type}`, `\t.import_module\t${name}, deret`, `\t.import_name\t${name}, ${as}`);
  }
  const first = text.indexOf("\t.functype");
  return text.slice(0, first) + types.join("\n") + "\n" + text.slice(first);
}

// The entries that dwarfdump prints, in order: [{ at, depth, tag, attrs }].
function entries(text) {
  const found = [];
  for (const match of text.matchAll(/^(0x[0-9a-f]+): ( *)(DW_TAG_\w+|NULL)\n((?:[ \t]+DW_AT.*\n)*)/gm)) {
    const attrs = Object.fromEntries([...match[4].matchAll(/(DW_AT_\w+)\t\((.*)\)/g)].map((m) => [m[1], m[2]]));
    found.push({ at: hex(match[1]), depth: match[2].length, tag: match[3], attrs });
  }
  return found;
}

// A type as an attribute names it: 0x000034f3 "int".
const reference = (value) => /^0x([0-9a-f]+) "(.*)"$/.exec(value ?? "");

// Entries whose type is followed: main's variables, and the types a
// variable's type is made of (a type dumped on its own is at depth 0).
const FOLLOWED = new Set(["DW_TAG_typedef", "DW_TAG_const_type", "DW_TAG_volatile_type", "DW_TAG_array_type"]);
const followed = ({ tag, depth }) => tag === "DW_TAG_variable" || (depth === 0 && FOLLOWED.has(tag));

// The entries that the types of main's variables refer to and the text
// does not hold: the build dumps each of these (`--debug-info=OFFSET
// --show-children --recurse-depth=1`), adds that to the text, and asks
// again until none is missing.
export function missingTypes(text) {
  const found = entries(text);
  const held = new Set(found.map(({ at }) => at));
  const missing = found.filter(followed).map(({ attrs }) => reference(attrs.DW_AT_type))
    .filter((type) => type && !held.has(hex(type[1]))).map((type) => hex(type[1]));
  return [...new Set(missing)];
}

// libc++'s std::string, in whatever inline namespace it is.
const STRING = /^std::__\w+::basic_string<char, std::__\w+::char_traits<char>, std::__\w+::allocator<char> >$/;

// What a variable's type is: { name (as dwarfdump names it), and one of:
// size and encoding (a base type); element and counts (an array, counts
// for each of its dimensions); string and size (std::string) }; or null,
// for a type the table does not describe.  (A base type's encoding is
// DWARF's, less its DW_ATE_: signed, unsigned, signed_char, boolean,
// float, ...)  named is { at, name } of the type; entry(at) gives what the
// table needs of the entry there: { tag, size, encoding, type (named as
// well, or null), counts (an array's, null where a subrange has none) },
// or null where there is none.
export function describeType(named, entry) {
  const { at, name } = named;
  const found = entry(at);
  if (!found) throw new StepsError(`no entry for the type ${name}, at 0x${at.toString(16).padStart(8, "0")}`);
  const { tag, size, encoding, type, counts } = found;
  if (tag === "DW_TAG_base_type") return { name, size, encoding };
  if (tag === "DW_TAG_typedef" || tag === "DW_TAG_const_type" || tag === "DW_TAG_volatile_type") {
    const described = type && describeType(type, entry);
    return described && { ...described, name };
  }
  if (tag === "DW_TAG_array_type") {
    if (counts.length === 0 || counts.includes(null)) return null;
    const described = type && describeType(type, entry);
    return described && { name, element: described, counts };
  }
  if ((tag === "DW_TAG_class_type" || tag === "DW_TAG_structure_type") && STRING.test(name)) {
    return { name, string: true, size };
  }
  return null;
}

// What describeType() takes of the entry at an offset in dwarfdump's text.
function textEntry(at, { found, where }) {
  const index = where.get(at);
  if (index === undefined) return null;
  const { tag, attrs, depth } = found[index];
  const inner = reference(attrs.DW_AT_type);
  const counts = [];
  if (tag === "DW_TAG_array_type") {
    for (const child of found.slice(index + 1)) {
      if (child.depth <= depth) break;
      if (child.tag !== "DW_TAG_subrange_type") continue;
      const { DW_AT_count: count, DW_AT_upper_bound: upper } = child.attrs;
      counts.push(count !== undefined ? hex(count) : upper !== undefined ? hex(upper) + 1 : null);
    }
  }
  return { tag, size: attrs.DW_AT_byte_size && hex(attrs.DW_AT_byte_size),
           encoding: attrs.DW_AT_encoding?.replace(/^DW_ATE_/, ""),
           type: inner && { at: hex(inner[1]), name: inner[2] }, counts };
}

// Every entry of the text, and where each is among them, by its offset.
function dumped(text) {
  const found = entries(text);
  const where = new Map();
  found.forEach(({ at }, index) => where.has(at) || where.set(at, index));
  return { found, where };
}

// main's local variables, each with its frame offset, line, scope and type.
function variables(children, types, whole) {
  const read = [];
  let scopes = []; // { depth, range } of the blocks we are in
  for (const { depth, tag, attrs } of children) {
    scopes = scopes.filter((scope) => scope.depth < depth);
    if (tag === "DW_TAG_lexical_block") {
      scopes.push({ depth, range: [hex(attrs.DW_AT_low_pc), hex(attrs.DW_AT_high_pc)] });
    } else if (tag === "DW_TAG_variable") {
      const offset = /^DW_OP_fbreg ([+-]\d+)$/.exec(attrs.DW_AT_location ?? "");
      if (!offset) throw new StepsError(`${attrs.DW_AT_name}: only variables in main's frame are read`);
      const named = reference(attrs.DW_AT_type);
      // a type it does not read (a pointer, a std::vector): its name alone
      const type = (named && describeType({ at: hex(named[1]), name: named[2] }, (at) => textEntry(at, types))) ||
        { name: named?.[2] ?? "?" };
      read.push({ name: attrs.DW_AT_name.replace(/^"|"$/g, ""), offset: Number(offset[1]),
                  line: Number(attrs.DW_AT_decl_line), scope: scopes.at(-1)?.range ?? whole, type });
    }
  }
  return read;
}

// The rows of the line table within [low, high): [{ address, line, isStmt,
// prologueEnd, endSequence }].  A row: address, line, column, file, ISA,
// discriminator, then (from LLVM 17 on) the op index, then the flags.
function lineRows(lineText, low, high) {
  const rows = [];
  for (const line of lineText.split("\n")) {
    const row = /^0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+\d+\s+\d+\s+\d+(?:\s+\d+)?(?:\s+([a-z_ ]*))?$/.exec(line.trimEnd());
    if (!row || hex(row[1]) < low || hex(row[1]) >= high) continue;
    const flags = (row[3] ?? "").split(/\s+/);
    rows.push({ address: hex(row[1]), line: Number(row[2]), isStmt: flags.includes("is_stmt"),
                prologueEnd: flags.includes("prologue_end"), endSequence: flags.includes("end_sequence") });
  }
  return rows;
}

// What dwarfdump's text says of main, as dwarf.js's readMain() reads it
// from the module: { low, high, frameBase, frame, variables, rows }.
export function readText(infoText, lineText, typeText = "") {
  const [main, ...children] = entries(infoText);
  if (main?.tag !== "DW_TAG_subprogram") throw new StepsError("no DWARF for main");
  const low = hex(main.attrs.DW_AT_low_pc);
  const high = hex(main.attrs.DW_AT_high_pc);
  const frame = /^DW_OP_WASM_location 0x0 0x([0-9a-f]+), DW_OP_stack_value$/.exec(main.attrs.DW_AT_frame_base ?? "");
  return { low, high, frameBase: main.attrs.DW_AT_frame_base, frame: frame ? hex(frame[1]) : null,
           variables: variables(children, dumped(`${infoText}\n${typeText}`), [low, high]),
           rows: lineRows(lineText, low, high) };
}

// The steps table from what was read of main and what instrument() told
// of the calls: { source, steps, variables }, steps main's statement rows
// from the end of its prologue on, [[line, address]], one a call.
export function mainTable(main, hooks) {
  if (main.frame !== hooks.frame) {
    throw new StepsError(`main's frame base is ${main.frameBase}, the calls pass local ${hooks.frame}`);
  }
  const rows = [];
  let started = false;
  for (const { address, line, isStmt, prologueEnd } of main.rows) {
    started ||= prologueEnd;
    if (started && isStmt) rows.push([line, address]);
  }
  const rowLines = rows.map(([line]) => line);
  if (rowLines.join() !== hooks.lines.join()) {
    throw new StepsError(`the statement rows of main (${rowLines.join(", ")}) are not the calls' (${hooks.lines.join(", ")})`);
  }
  return { source: hooks.source, steps: rows, variables: main.variables };
}

// The statement rows of a function from the end of its prologue on:
// [[line, address]].
function statementRows(rows) {
  const found = [];
  let started = false;
  for (const { address, line, isStmt, prologueEnd } of rows) {
    started ||= prologueEnd;
    if (started && isStmt) found.push([line, address]);
  }
  return found;
}

// The steps table of every function the calls are in, from what dwarf.js's
// readFunctions() read of the module and what instrument() told: main's
// table as mainTable() gives it, and functions, the others in the order
// of their calls of __deret_enter ({ name, variables, returns }), each
// checked as main is.  A step's function is the one whose code holds its
// address.
export function programTable(functions, hooks) {
  const main = functions.find(({ linkage }) => linkage === "__original_main");
  if (!main) throw new StepsError("no DWARF for main");
  const others = hooks.functions.map(({ symbol, frame }) => {
    const found = functions.find(({ linkage }) => linkage === symbol);
    if (!found) throw new StepsError(`no DWARF for ${symbol}`);
    const { variables, returns } = found.details();
    if (found.frame !== frame && (frame !== null || variables.length)) {
      throw new StepsError(`${found.name}'s frame base is ${found.frameBase}, the calls pass local ${frame}`);
    }
    return { ...found, variables, returns };
  });
  const { variables } = main.details();
  const all = [{ ...main, variables }, ...others].sort((a, b) => a.low - b.low);
  const rows = all.flatMap(({ rows }) => statementRows(rows));
  const table = mainTable({ ...main, variables, rows: [] }, { ...hooks, lines: [] });
  const rowLines = rows.map(([line]) => line);
  if (rowLines.join() !== hooks.lines.join()) {
    throw new StepsError(`the statement rows (${rowLines.join(", ")}) are not the calls' (${hooks.lines.join(", ")})`);
  }
  table.steps = rows;
  table.functions = others.map(({ name, variables, returns, low, high }) => ({ name, variables, returns, low, high }));
  table.main = { low: main.low, high: main.high };
  return table;
}

// The steps table from dwarfdump's text of main's entries, of the line
// table and of the entries of its variables' types (missingTypes() tells
// which), and what instrument() told of the calls.
export function table(infoText, lineText, hooks, typeText = "") {
  return mainTable(readText(infoText, lineText, typeText), hooks);
}
