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
// In a learner's program (a page's compile) it does the same in every
// function of main.cpp, each with its own frame, and puts into each but
// main `call __deret_enter(F, frame)` where its body begins, with a
// `call __deret_parameter(N, value)` for each i32 parameter, and a call
// of a __deret_leave before each of its returns.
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
// table() is readText() and mainTable() in one.  programTable() does the
// same for every function the calls are in, from dwarf.js's
// readFunctions().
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
// A function that gives back an object in memory returns nothing in wasm:
// the object's address is its first parameter, handed to leave_at.
const LEAVE = { "": ["__deret_leave", "() -> ()", "leave"], at: ["__deret_leave_at", "(i32) -> ()", "leave_at"] };
// Each i32 parameter's value, as the call begins: the address of an object
// passed by value, which lives where the parameter's local points.
export const PARAMETER = "__deret_parameter";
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
  let params = [];
  const frameGet = () => (frame === null ? "\ti32.const\t0" : `\tlocal.get\t${frame}`);
  for (const line of lines) {
    const words = line.trim().split(/\s+/).filter(Boolean);
    const instruction = isInstruction(words);
    if (instruction && !entered && pending !== null) {
      out.push(`\ti32.const\t${index}`, frameGet(), `\tcall\t${ENTER}`);
      params.forEach((type, n) => type === "i32" && out.push(`\ti32.const\t${n}`, `\tlocal.get\t${n}`, `\tcall\t${PARAMETER}`));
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
      if (result === "" && params[0] === "i32") out.push("\tlocal.get\t0", `\tcall\t${LEAVE.at[0]}`);
      else out.push(`\tcall\t${LEAVE[result ?? ""][0]}`);
    }
    out.push(line);
    if (words[0] === ".functype" && result === null) {
      const [, given, results] = /\(([^)]*)\)\s*->\s*\(([^)]*)\)/.exec(line) ?? [null, "", ""];
      if (!(results.trim() in LEAVE)) return null; // several values: not a function of a first course
      result = results.trim();
      params = given.split(",").map((type) => type.trim()).filter(Boolean);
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
  if (text.includes(`\tcall\t${PARAMETER}\n`)) imports.push([PARAMETER, "(i32, i32) -> ()", "parameter"]);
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

// The entries that the types of main's variables refer to and the text
// does not hold: the build dumps each of these (`--debug-info=OFFSET
// --show-children --recurse-depth=1`), adds that to the text, and asks
// again until none is missing.  They are the entries that describeType()
// asks for, as far as the text lets it go.
export function missingTypes(text) {
  const types = dumped(text);
  const missing = new Set();
  const entry = (at) => {
    const found = textEntry(at, types);
    if (found) return found;
    missing.add(at);
    return { tag: "DW_TAG_missing", counts: [], members: [] }; // which describeType() does not read
  };
  for (const { tag, attrs, root } of types.found) {
    const type = tag === "DW_TAG_variable" && root === "DW_TAG_subprogram" && reference(attrs.DW_AT_type);
    if (type) describeType({ at: hex(type[1]), name: type[2] }, entry);
  }
  return [...missing];
}

// libc++'s std::string and std::vector (with its own allocator), in
// whatever inline namespace they are.  A vector, in wasm32, is three
// pointers: to its first element, past its last one and past its room,
// which describeType() checks it has, by their names and places.
const STRING = /^std::__\w+::basic_string<char, std::__\w+::char_traits<char>, std::__\w+::allocator<char> >$/;
const VECTOR = /^std::__\w+::vector<.*, std::__\w+::allocator<.*> >$/;
const VECTOR_POINTERS = [[["__begin_"], 0], [["__end_"], 4], [["__end_cap_", "__cap_"], 8]];
const WRAPPERS = new Set(["DW_TAG_typedef", "DW_TAG_const_type", "DW_TAG_volatile_type"]);
const RECORDS = new Set(["DW_TAG_structure_type", "DW_TAG_class_type", "DW_TAG_union_type"]);

// What a variable's type is, for values.js to read it by: { name (as
// dwarfdump names it), and by its kind:
//   a base type:  size, encoding (DWARF's, less its DW_ATE_: signed,
//                 unsigned, signed_char, boolean, float, ...)
//   an enum:      size, encoding (signed or unsigned, as gdb reads it),
//                 enumerators: [[name as gdb prints it, value], ...]
//   an array:     element, counts (one for each of its dimensions)
//   std::string:  string: true, size
//   std::vector:  vector (its element's type), size
//   a struct or class: size, fields: [{ name, offset, type }], a base
//                 class as a field named <Base> with base: true (its static
//                 members, and the pointer to its virtual functions, left out)
//   a pointer:    size, pointer (the type it points at; { name: "void" },
//                 or { name } alone for a type it does not read)
//   a reference:  size, reference (the type it refers to) }
// or null, for a type it does not read.  What a pointer (or a reference)
// in a struct points at, where that is a struct it is in (a list's node,
// pointing at the next), is { name, again: N }: the same as the type N
// levels up from it, where N = 1 is the pointer; so a description is
// finite and JSON.
//
// named is { at, name } of the type; entry(at) gives what it needs of
// the entry there: { tag, name, size, encoding, type (named as well, or
// null), counts (an array's, null where a subrange has none),
// declaration, enumClass, members: [{ tag (DW_TAG_member, _inheritance,
// _enumerator, _template_type_parameter), name, type, offset (null where
// none is given, NaN for an expression), value, declaration, artificial,
// bits }] }, or null where there is none.
export function describeType(named, entry) {
  return describe(named, entry, []);
}

// levels: the offsets of the types that the one asked for is in, outside
// in, each with the typedefs and qualifiers that led to it.
function describe(named, entry, levels, wrapped = []) {
  const { at, name } = named;
  const found = entry(at);
  if (!found) throw new StepsError(`no entry for the type ${name}, at 0x${at.toString(16).padStart(8, "0")}`);
  // a way back to a type is through a struct, class or union: cut there, so that each is described alike
  const up = RECORDS.has(found.tag) ? levels.findLastIndex((level) => level.includes(at)) : -1;
  if (up >= 0) return { name, again: levels.length - up };
  if (WRAPPERS.has(found.tag)) {
    const described = found.type && describe(found.type, entry, levels, [...wrapped, at]);
    return described && { ...described, name };
  }
  if (found.tag === "DW_TAG_base_type") return { name, size: found.size, encoding: found.encoding };
  levels.push([...wrapped, at]);
  try {
    return compound(named, found, (type) => describe(type, entry, levels), entry);
  } finally {
    levels.pop();
  }
}

const WASM32_POINTER = 4;

function compound({ name }, found, inner, entry) {
  const { tag, size, type, counts, members } = found;
  switch (tag) {
    case "DW_TAG_pointer_type": {
      if (!type) return { name, size: WASM32_POINTER, pointer: { name: "void" } };
      if (entry(type.at)?.tag === "DW_TAG_subroutine_type") return null; // a function's address: not read
      return { name, size: WASM32_POINTER, pointer: inner(type) ?? { name: type.name } };
    }
    case "DW_TAG_reference_type": case "DW_TAG_rvalue_reference_type": {
      const referred = type && inner(type);
      return referred && { name, size: WASM32_POINTER, reference: referred };
    }
    case "DW_TAG_array_type": {
      if (counts.length === 0 || counts.includes(null)) return null;
      const element = type && inner(type);
      return element && { name, element, counts };
    }
    case "DW_TAG_class_type": case "DW_TAG_structure_type":
      if (STRING.test(name)) return { name, string: true, size };
      if (VECTOR.test(name)) return vector(name, found, inner);
      if (found.declaration || name.startsWith("std::")) return null; // the library's others are not read
      return struct(name, found, inner);
    case "DW_TAG_enumeration_type": return enumeration(name, found, inner);
    default: return null; // a union, a function, ...
  }
}

function struct(name, { size, members }, inner) {
  const fields = [];
  for (const member of members) {
    const { tag, declaration, artificial, bits, offset } = member;
    if (tag !== "DW_TAG_member" && tag !== "DW_TAG_inheritance") continue;
    if (tag === "DW_TAG_member" && (declaration || artificial)) continue; // static, or the virtual table's
    if (bits || !Number.isInteger(offset)) return null; // a bit field, a virtual base
    const type = member.type && inner(member.type);
    if (!type || (tag === "DW_TAG_inheritance" && !type.fields)) return null;
    fields.push(tag === "DW_TAG_member" ? { name: member.name, offset, type }
      : { name: `<${member.type.name}>`, offset, type, base: true });
  }
  return size === undefined ? null : { name, size, fields };
}

function vector(name, { size, members }, inner) {
  const laidOut = VECTOR_POINTERS.every(([names, offset]) =>
    members.some((member) => member.tag === "DW_TAG_member" && names.includes(member.name) && member.offset === offset));
  const parameter = members.find((member) => member.tag === "DW_TAG_template_type_parameter" && member.name === "_Tp");
  if (!laidOut || size !== 12 || !parameter?.type) return null;
  const element = inner(parameter.type);
  return element && { name, size, vector: element };
}

// gdb names an enumerator by the enum's scopes, and an enum class's by
// the enum itself as well (Arah::TIMUR); it reads the value as unsigned
// where the underlying type is, or where no enumerator is negative.
function enumeration(name, { size, type, declaration, enumClass, name: own, members }, inner) {
  if (declaration || !size) return null;
  const enumerators = members.filter((member) => member.tag === "DW_TAG_enumerator");
  if (!enumerators.every(({ value }) => Number.isSafeInteger(value))) return null;
  const underlying = type && inner(type);
  const unsigned = underlying?.encoding?.startsWith("unsigned") || enumerators.every(({ value }) => value >= 0);
  const scope = enumClass ? `${name}::` : own && name.endsWith(own) ? name.slice(0, -own.length)
    : name.replace(/enumeration $/, "");
  return { name, size, encoding: unsigned ? "unsigned" : "signed",
           enumerators: enumerators.map((member) => [`${scope}${member.name}`, member.value]) };
}

// The entries whose occurrence in the text must have its children: a
// type dumped on its own has them, and so has each entry of main's
// dump, but not one that a dump shows only as a child.
const WITH_CHILDREN = new Set(["DW_TAG_structure_type", "DW_TAG_class_type", "DW_TAG_union_type",
                               "DW_TAG_enumeration_type", "DW_TAG_array_type", "DW_TAG_subroutine_type"]);
const MEMBERS = new Set(["DW_TAG_member", "DW_TAG_inheritance", "DW_TAG_enumerator", "DW_TAG_template_type_parameter"]);
const quotedName = (value) => (value === undefined ? null : value.replace(/^"|"$/g, ""));
const constant = (value) => (value === undefined ? null : /^0x[0-9a-f]+$/.test(value) ? hex(value) : NaN);

// What describeType() takes of the entry at an offset in dwarfdump's text.
function textEntry(at, { found, where, partial }) {
  let index = where.get(at);
  if (index === undefined && partial.has(at) && !WITH_CHILDREN.has(found[partial.get(at)].tag)) index = partial.get(at);
  if (index === undefined) return null;
  const { tag, attrs, depth } = found[index];
  const children = [];
  for (let next = index + 1; next < found.length && found[next].depth > depth; next++) {
    if (found[next].depth === depth + 2) children.push(found[next]);
  }
  const named = (value) => {
    const type = reference(value);
    return type && { at: hex(type[1]), name: type[2] };
  };
  const counts = tag !== "DW_TAG_array_type" ? [] : children.filter((child) => child.tag === "DW_TAG_subrange_type")
    .map(({ attrs: { DW_AT_count: count, DW_AT_upper_bound: upper } }) =>
      count !== undefined ? hex(count) : upper !== undefined ? hex(upper) + 1 : null);
  const members = !WITH_CHILDREN.has(tag) ? [] : children.filter((child) => MEMBERS.has(child.tag))
    .map(({ tag: childTag, attrs: child }) => ({
      tag: childTag, name: quotedName(child.DW_AT_name), type: named(child.DW_AT_type),
      offset: constant(child.DW_AT_data_member_location),
      value: child.DW_AT_const_value === undefined ? null : /^0x/.test(child.DW_AT_const_value)
        ? hex(child.DW_AT_const_value) : Number(child.DW_AT_const_value),
      declaration: child.DW_AT_declaration === "true", artificial: child.DW_AT_artificial === "true",
      bits: child.DW_AT_bit_size !== undefined || child.DW_AT_data_bit_offset !== undefined,
    }));
  return { tag, name: quotedName(attrs.DW_AT_name), size: attrs.DW_AT_byte_size && hex(attrs.DW_AT_byte_size),
           encoding: attrs.DW_AT_encoding?.replace(/^DW_ATE_/, ""), type: named(attrs.DW_AT_type), counts,
           declaration: attrs.DW_AT_declaration === "true", enumClass: attrs.DW_AT_enum_class === "true", members };
}

// Every entry of the text, each with the tag of the entry at depth 0 that
// it is in, and where each is among them by its offset: where, its
// occurrence with all its children; partial, its first otherwise.
function dumped(text) {
  const found = entries(text);
  const where = new Map();
  const partial = new Map();
  let root = null;
  found.forEach((entry, index) => {
    if (entry.depth === 0) root = entry.tag;
    entry.root = root;
    const whole = entry.depth === 0 || root === "DW_TAG_subprogram";
    if (whole && !where.has(entry.at)) where.set(entry.at, index);
    if (!whole && !partial.has(entry.at)) partial.set(entry.at, index);
  });
  return { found, where, partial };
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
