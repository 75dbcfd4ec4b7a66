// main's DWARF read from the linked module's own bytes, with no dwarfdump:
// a pure function, which the build runs under node (web/tools/steps.mjs)
// and the page can run on a module that it compiled.
//
// readMain(bytes) finds main (the subprogram named "main" with code, which
// wasi-libc calls __original_main) in the custom sections .debug_info,
// .debug_abbrev, .debug_str (and, where DWARF 5 uses them, .debug_line_str,
// .debug_str_offsets and .debug_addr) and reads its line program from
// .debug_line, and gives what step-calls.js's mainTable() checks against
// the calls: main's address range, its frame base, its variables (each
// with its frame offset, declaration's line, scope and type) and the rows
// of the line table within main.
//
// It reads what Clang gives for wasm32-wasi at -O0 -g, in DWARF 4 or 5:
// 32-bit units, the forms and line program opcodes those hold.  Anything
// else throws a StepsError that names it.
import { StepsError, describeType } from "./step-calls.js";

const utf8 = new TextDecoder("utf-8", { fatal: true });

// Bytes read from one place on.
class Reader {
  constructor(bytes, at = 0, what = "module") {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.at = at;
    this.what = what;
  }
  need(count) {
    if (this.at + count > this.bytes.length) throw new StepsError(`${this.what} ends inside a value`);
  }
  u8() { this.need(1); return this.bytes[this.at++]; }
  u16() { this.need(2); this.at += 2; return this.view.getUint16(this.at - 2, true); }
  u32() { this.need(4); this.at += 4; return this.view.getUint32(this.at - 4, true); }
  u64() {
    this.need(8);
    const value = this.view.getBigUint64(this.at, true);
    this.at += 8;
    if (value > BigInt(Number.MAX_SAFE_INTEGER)) throw new StepsError(`${this.what}: a 64-bit value too large`);
    return Number(value);
  }
  fixed(size) {
    if (size === 1) return this.u8();
    if (size === 2) return this.u16();
    if (size === 4) return this.u32();
    if (size === 8) return this.u64();
    throw new StepsError(`${this.what}: a value of ${size} bytes`);
  }
  uleb() {
    let value = 0;
    for (let shift = 1; ; shift *= 128) {
      const byte = this.u8();
      value += (byte & 0x7f) * shift;
      if (byte < 0x80) return value;
    }
  }
  sleb() {
    let value = 0;
    let shift = 1;
    let byte;
    do {
      byte = this.u8();
      value += (byte & 0x7f) * shift;
      shift *= 128;
    } while (byte >= 0x80);
    return byte & 0x40 ? value - shift : value;
  }
  take(count) { this.need(count); this.at += count; return this.bytes.subarray(this.at - count, this.at); }
  string() {
    const end = this.bytes.indexOf(0, this.at);
    if (end < 0) throw new StepsError(`${this.what}: a string without its end`);
    const text = utf8.decode(this.bytes.subarray(this.at, end));
    this.at = end + 1;
    return text;
  }
}

// The module's custom sections by name: { ".debug_info": bytes, ... }.
function customSections(bytes) {
  const module = new Reader(bytes);
  if (bytes.length < 8 || module.u32() !== 0x6d736100 || module.u32() !== 1) {
    throw new StepsError("not a WebAssembly module");
  }
  const sections = {};
  while (module.at < bytes.length) {
    const id = module.u8();
    const size = module.uleb();
    const end = module.at + size;
    if (id === 0) {
      const name = utf8.decode(module.take(module.uleb()));
      sections[name] = bytes.subarray(module.at, end);
    }
    module.need(end - module.at);
    module.at = end;
  }
  return sections;
}

const TAG = { compile_unit: 0x11, subprogram: 0x2e, variable: 0x34, lexical_block: 0x0b };
const AT = {
  name: 0x03, byte_size: 0x0b, low_pc: 0x11, high_pc: 0x12, upper_bound: 0x2f, count: 0x37, encoding: 0x3e,
  frame_base: 0x40, location: 0x02, decl_line: 0x3b, type: 0x49, stmt_list: 0x10, ranges: 0x55,
  str_offsets_base: 0x72, addr_base: 0x73,
  // of a type's children, for its fields, bases, enumerators and template parameters
  data_member_location: 0x38, const_value: 0x1c, declaration: 0x3c, artificial: 0x34, bit_size: 0x0d,
  data_bit_offset: 0x6b, enum_class: 0x6d, containing_type: 0x1d,
};
const TAGS = {
  0x01: "array_type", 0x02: "class_type", 0x04: "enumeration_type", 0x05: "formal_parameter", 0x0b: "lexical_block",
  0x0d: "member", 0x0f: "pointer_type", 0x10: "reference_type", 0x11: "compile_unit", 0x13: "structure_type",
  0x15: "subroutine_type", 0x16: "typedef", 0x17: "union_type", 0x18: "unspecified_parameters", 0x1c: "inheritance",
  0x1f: "ptr_to_member_type", 0x21: "subrange_type", 0x24: "base_type", 0x26: "const_type", 0x28: "enumerator",
  0x2e: "subprogram", 0x2f: "template_type_parameter", 0x34: "variable", 0x35: "volatile_type", 0x39: "namespace",
  0x3b: "unspecified_type", 0x42: "rvalue_reference_type",
};
const ENCODINGS = {
  0x01: "address", 0x02: "boolean", 0x04: "float", 0x05: "signed", 0x06: "signed_char", 0x07: "unsigned",
  0x08: "unsigned_char", 0x10: "UTF",
};

// The forms these compilers use, each as how its value is read.
const FORMS = {
  0x01: (r, u) => ({ address: r.fixed(u.addressSize) }), // addr
  0x05: (r) => r.u16(), 0x06: (r) => r.u32(), 0x07: (r) => r.u64(), 0x0b: (r) => r.u8(), // data2 4 8 1
  0x0d: (r) => r.sleb(), 0x0f: (r) => r.uleb(), // sdata udata
  0x08: (r) => r.string(), // string
  0x0e: (r, u) => u.strings.string(r.u32()), // strp
  0x1f: (r, u) => u.lineStrings.string(r.u32()), // line_strp
  0x1a: (r) => ({ strx: r.uleb() }), 0x25: (r) => ({ strx: r.u8() }), 0x26: (r) => ({ strx: r.u16() }),
  0x28: (r) => ({ strx: r.u32() }),
  0x1b: (r) => ({ addrx: r.uleb() }), 0x29: (r) => ({ addrx: r.u8() }), 0x2a: (r) => ({ addrx: r.u16() }),
  0x2c: (r) => ({ addrx: r.u32() }),
  0x11: (r, u) => ({ ref: u.start + r.u8() }), 0x12: (r, u) => ({ ref: u.start + r.u16() }), // ref1 ref2
  0x13: (r, u) => ({ ref: u.start + r.u32() }), 0x15: (r, u) => ({ ref: u.start + r.uleb() }), // ref4 ref_udata
  0x17: (r) => r.u32(), // sec_offset
  0x18: (r) => r.take(r.uleb()), 0x0a: (r) => r.take(r.u8()), // exprloc block1
  0x0c: (r) => r.u8() !== 0, 0x19: () => true, // flag flag_present
  0x1e: (r) => r.take(16), // data16
  0x23: (r) => ({ rnglistx: r.uleb() }), 0x22: (r) => ({ loclistx: r.uleb() }),
};
const IMPLICIT_CONST = 0x21;

function readForm(reader, form, unit) {
  const read = FORMS[form];
  if (!read) throw new StepsError(`an attribute of form 0x${form.toString(16)}, which is not read`);
  return read(reader, unit);
}

// The abbreviations from an offset on: Map(code => { tag, children, attrs }).
function abbreviations(bytes, offset) {
  const reader = new Reader(bytes, offset, ".debug_abbrev");
  const table = new Map();
  for (let code = reader.uleb(); code !== 0; code = reader.uleb()) {
    const tag = reader.uleb();
    const children = reader.u8() === 1;
    const attrs = [];
    for (let at = reader.uleb(), form = reader.uleb(); at !== 0 || form !== 0; at = reader.uleb(), form = reader.uleb()) {
      attrs.push({ at, form, value: form === IMPLICIT_CONST ? reader.sleb() : undefined });
    }
    table.set(code, { tag, children, attrs });
  }
  return table;
}

// A string section, read at an offset.
const strings = (bytes, name) => ({
  string(offset) {
    if (!bytes) throw new StepsError(`no ${name} section`);
    return new Reader(bytes, offset, name).string();
  },
});

// One compile unit's entries, in order: [{ at, depth, tag, attrs: Map }].
function unitEntries(sections, reader, unit) {
  const entries = [];
  let depth = 0;
  while (reader.at < unit.end) {
    const at = reader.at;
    const code = reader.uleb();
    if (code === 0) {
      depth -= 1;
      continue;
    }
    const abbreviation = unit.abbreviations.get(code);
    if (!abbreviation) throw new StepsError(`the entry at 0x${at.toString(16)} has no abbreviation ${code}`);
    const attrs = new Map();
    for (const { at: name, form, value } of abbreviation.attrs) {
      attrs.set(name, form === IMPLICIT_CONST ? value : readForm(reader, form, unit));
    }
    entries.push({ at, depth, tag: abbreviation.tag, attrs, parent: null });
    if (abbreviation.children) depth += 1;
  }
  // DWARF 5's indexes into other sections, once the unit's bases are known.
  for (const entry of entries) {
    for (const [name, raw] of entry.attrs) entry.attrs.set(name, value(sections, unit, entries[0], raw, name));
  }
  // Each entry's parent, for qualified names.
  const open = [];
  for (const entry of entries) {
    open.length = entry.depth;
    entry.parent = open.at(-1) ?? null;
    open.push(entry);
  }
  return entries;
}

// Each compile unit's header and entries, until one holds main.
function* units(sections) {
  const info = sections[".debug_info"];
  const abbrev = sections[".debug_abbrev"];
  if (!info || !abbrev) throw new StepsError("no DWARF in the module");
  const reader = new Reader(info, 0, ".debug_info");
  while (reader.at < info.length) {
    const start = reader.at;
    const length = reader.u32();
    if (length >= 0xfffffff0) throw new StepsError("a 64-bit DWARF unit, which is not read");
    const end = reader.at + length;
    const version = reader.u16();
    let type = 1; // DW_UT_compile
    let abbrevOffset;
    let addressSize;
    if (version === 5) {
      type = reader.u8();
      addressSize = reader.u8();
      abbrevOffset = reader.u32();
    } else if (version === 4) {
      abbrevOffset = reader.u32();
      addressSize = reader.u8();
    } else {
      throw new StepsError(`a unit of DWARF ${version}, which is not read`);
    }
    if (type === 1) {
      const unit = {
        start, end, version, addressSize, abbreviations: abbreviations(abbrev, abbrevOffset),
        strings: strings(sections[".debug_str"], ".debug_str"),
        lineStrings: strings(sections[".debug_line_str"], ".debug_line_str"),
      };
      yield { unit, entries: unitEntries(sections, reader, unit) };
    }
    reader.at = end;
  }
}

// An attribute's value, with DWARF 5's indexes into other sections
// resolved; high_pc as an address stays marked as one.
function value(sections, unit, root, raw, name) {
  if (name === AT.high_pc && (raw?.address !== undefined || raw?.addrx !== undefined)) {
    return { address: value(sections, unit, root, raw) };
  }
  if (raw?.strx !== undefined) {
    const base = root.attrs.get(AT.str_offsets_base);
    const offsets = sections[".debug_str_offsets"];
    if (base === undefined || !offsets) throw new StepsError("a string by index, with no string offsets");
    return unit.strings.string(new Reader(offsets, base + raw.strx * 4, ".debug_str_offsets").u32());
  }
  if (raw?.addrx !== undefined) {
    const base = root.attrs.get(AT.addr_base);
    const addresses = sections[".debug_addr"];
    if (base === undefined || !addresses) throw new StepsError("an address by index, with no address table");
    return new Reader(addresses, base + raw.addrx * unit.addressSize, ".debug_addr").fixed(unit.addressSize);
  }
  if (raw?.address !== undefined) return raw.address;
  return raw;
}

// A subprogram's or a block's [low, high): high_pc as an address or, as
// Clang gives it, an offset from low_pc.
function range(entry, what) {
  if (entry.attrs.has(AT.ranges)) throw new StepsError(`${what} has a list of ranges, which is not read`);
  const low = entry.attrs.get(AT.low_pc);
  const high = entry.attrs.get(AT.high_pc);
  if (low === undefined || high === undefined) throw new StepsError(`${what} has no address range`);
  return [low, high.address ?? low + high];
}

// How dwarfdump (LLVM 14's) names a type: qualified by the namespaces
// and classes it is in (not by a function or block), const and volatile
// before it or, on a pointer, after it, a pointer's or reference's mark
// with the parentheses that an array or a function inside it needs
// (int (*)[3], void (*)(int)), and an array's counts and a function's
// parameters after the name.  Written as that printer is: what comes
// before the name, then what comes after it; `word` tells whether the
// text so far ends in a word, which a star is spaced from.
function typeName(entry, where) {
  const printer = { text: "", word: true };
  qualifiedName(printer, entry, where);
  return printer.text;
}

const referred = (entry, where) => (entry ? where.get(entry.attrs.get(AT.type)?.ref) ?? null : null);
const tagOf = (entry) => (entry ? TAGS[entry.tag] : undefined);
const QUALIFIERS = new Set(["const_type", "volatile_type"]);

function qualifiedName(printer, entry, where) {
  if (entry) scopes(printer, entry.parent, where);
  unqualifiedName(printer, entry, where);
}

function unqualifiedName(printer, entry, where) {
  nameAfter(printer, entry, nameBefore(printer, entry, where), where);
}

// The enclosing namespaces and classes, each with "::".
function scopes(printer, entry, where) {
  if (!entry || ["compile_unit", "subprogram", "lexical_block"].includes(tagOf(entry))) return;
  scopes(printer, entry.parent, where);
  unqualifiedName(printer, entry, where);
  printer.text += "::";
}

function qualifiedBefore(printer, entry, where) {
  if (entry) scopes(printer, entry.parent, where);
  return nameBefore(printer, entry, where);
}

// An array or a function needs parentheses around a pointer to it.
function needsParens(entry, where) {
  let inner = entry;
  while (inner && QUALIFIERS.has(tagOf(inner))) inner = referred(inner, where);
  return ["subroutine_type", "array_type"].includes(tagOf(inner));
}

function pointerBefore(printer, inner, mark, where) {
  qualifiedBefore(printer, inner, where);
  if (printer.word) printer.text += " ";
  if (needsParens(inner, where)) printer.text += "(";
  printer.text += mark;
  printer.word = false;
}

// What comes before the name, and the entry that what comes after it is of.
function nameBefore(printer, entry, where) {
  printer.word = true;
  if (!entry) {
    printer.text += "void";
    return null;
  }
  const inner = referred(entry, where);
  const tag = tagOf(entry);
  const name = entry.attrs.get(AT.name);
  switch (tag) {
    case "pointer_type": pointerBefore(printer, inner, "*", where); break;
    case "reference_type": pointerBefore(printer, inner, "&", where); break;
    case "rvalue_reference_type": pointerBefore(printer, inner, "&&", where); break;
    case "subroutine_type":
      qualifiedBefore(printer, inner, where);
      if (printer.word) printer.text += " ";
      printer.word = false;
      break;
    case "array_type": qualifiedBefore(printer, inner, where); break;
    case "ptr_to_member_type": {
      qualifiedBefore(printer, inner, where);
      if (needsParens(inner, where)) printer.text += "(";
      else if (printer.word) printer.text += " ";
      const container = where.get(entry.attrs.get(AT.containing_type)?.ref);
      if (container) {
        qualifiedName(printer, container, where);
        printer.text += "::";
      }
      printer.text += "*";
      printer.word = false;
      break;
    }
    case "const_type": case "volatile_type": qualifiersBefore(printer, entry, where); break;
    case "namespace": printer.text += name ?? "(anonymous namespace)"; break;
    case "unspecified_type": printer.text += name === "decltype(nullptr)" ? "std::nullptr_t" : name; break;
    default:
      // an entry without a name: its tag's word ("structure ", "enumeration ")
      if (name === undefined) {
        const word = /^(.*)_type$/.exec(tag ?? "");
        if (word) printer.text += `${word[1]} `;
        return null;
      }
      printer.text += name;
  }
  return inner;
}

// const and volatile (at most one of each, outside in), and what they qualify.
function qualifiers(entry, where) {
  const found = { const: false, volatile: false, type: referred(entry, where) };
  found[tagOf(entry) === "const_type" ? "const" : "volatile"] = true;
  if (QUALIFIERS.has(tagOf(found.type))) {
    found[tagOf(found.type) === "const_type" ? "const" : "volatile"] = true;
    found.type = referred(found.type, where);
  }
  return found;
}

function qualifiersBefore(printer, entry, where) {
  const { type, ...marks } = qualifiers(entry, where);
  const subroutine = tagOf(type) === "subroutine_type";
  let element = type;
  while (tagOf(element) === "array_type") element = referred(element, where);
  const leading = !["pointer_type", "ptr_to_member_type"].includes(tagOf(element)) && !subroutine;
  if (leading) printer.text += `${marks.const ? "const " : ""}${marks.volatile ? "volatile " : ""}`;
  qualifiedBefore(printer, type, where);
  if (!leading && !subroutine) {
    printer.word = true;
    printer.text += [marks.const && "const", marks.volatile && "volatile"].filter(Boolean).join(" ");
  }
}

function nameAfter(printer, entry, inner, where) {
  switch (tagOf(entry)) {
    case "subroutine_type": parametersAfter(printer, entry, inner, where, {}); break;
    case "array_type": printer.text += subranges(entry, where).map((count) => `[${count ?? ""}]`).join(""); break;
    case "const_type": case "volatile_type": {
      const { type, ...marks } = qualifiers(entry, where);
      if (tagOf(type) === "subroutine_type") parametersAfter(printer, type, referred(type, where), where, marks);
      else nameAfter(printer, type, referred(type, where), where);
      break;
    }
    case "pointer_type": case "reference_type": case "rvalue_reference_type": case "ptr_to_member_type":
      if (needsParens(inner, where)) printer.text += ")";
      nameAfter(printer, inner, referred(inner, where), where);
      break;
    default:
  }
}

function parametersAfter(printer, entry, inner, where, marks) {
  const parameters = [];
  for (const child of where.children(entry)) {
    const tag = tagOf(child);
    if (tag !== "formal_parameter" && tag !== "unspecified_parameters") break;
    if (tag === "unspecified_parameters") {
      parameters.push("...");
    } else {
      const named = { text: "", word: true };
      qualifiedName(named, referred(child, where), where);
      parameters.push(named.text);
    }
  }
  printer.text += `(${parameters.join(", ")})${marks.const ? " const" : ""}${marks.volatile ? " volatile" : ""}`;
  nameAfter(printer, inner, referred(inner, where), where);
}

// An array's counts, one for each dimension (null where none is given).
function subranges(entry, where) {
  const counts = [];
  for (const child of where.children(entry)) {
    if (TAGS[child.tag] !== "subrange_type") continue;
    const count = child.attrs.get(AT.count);
    const upper = child.attrs.get(AT.upper_bound);
    counts.push(count ?? (upper === undefined ? null : upper + 1));
  }
  return counts;
}

// What step-calls.js's describeType() takes of an entry: its tag, name,
// size, encoding, the type it refers to, an array's counts, whether it is
// a declaration alone or an enum class, and a class's or an enum's
// members (fields, bases, enumerators and template parameters).
const MEMBERS = new Set(["member", "inheritance", "enumerator", "template_type_parameter"]);
const WITH_MEMBERS = new Set(["structure_type", "class_type", "union_type", "enumeration_type"]);
const named = (ref, where) => (ref === undefined ? null : { at: ref, name: typeName(where.get(ref), where) });

function typeEntry(at, where) {
  const entry = where.get(at);
  if (!entry) return null;
  const attrs = entry.attrs;
  const tag = TAGS[entry.tag];
  const members = !WITH_MEMBERS.has(tag) ? [] : where.children(entry).filter((child) => MEMBERS.has(TAGS[child.tag]))
    .map(({ tag: childTag, attrs: childAttrs }) => {
      const offset = childAttrs.get(AT.data_member_location);
      return {
        tag: `DW_TAG_${TAGS[childTag]}`, name: childAttrs.get(AT.name) ?? null,
        type: named(childAttrs.get(AT.type)?.ref, where),
        offset: offset === undefined ? null : typeof offset === "number" ? offset : NaN, // NaN: an expression
        value: childAttrs.get(AT.const_value) ?? null,
        declaration: childAttrs.get(AT.declaration) === true, artificial: childAttrs.get(AT.artificial) === true,
        bits: childAttrs.has(AT.bit_size) || childAttrs.has(AT.data_bit_offset),
      };
    });
  return {
    tag: `DW_TAG_${tag ?? "other"}`,
    name: attrs.get(AT.name) ?? null,
    size: attrs.get(AT.byte_size),
    encoding: attrs.has(AT.encoding) ? ENCODINGS[attrs.get(AT.encoding)] ?? `0x${attrs.get(AT.encoding).toString(16)}` : null,
    type: named(attrs.get(AT.type)?.ref, where),
    counts: tag === "array_type" ? subranges(entry, where) : [],
    declaration: attrs.get(AT.declaration) === true,
    enumClass: attrs.get(AT.enum_class) === true,
    members,
  };
}

// main's frame base as dwarfdump prints it, and the local it names.
function frameBase(bytes) {
  if (!(bytes instanceof Uint8Array)) return { text: `${bytes}`, local: null };
  const reader = new Reader(bytes, 0, "main's frame base");
  if (bytes[0] === 0xed && bytes[1] === 0) {
    reader.at = 2;
    const local = reader.uleb();
    if (reader.at === bytes.length - 1 && bytes[reader.at] === 0x9f) {
      return { text: `DW_OP_WASM_location 0x0 0x${local.toString(16)}, DW_OP_stack_value`, local };
    }
  }
  return { text: `the expression ${[...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join(" ")}`, local: null };
}

// A variable's frame offset: its location must be DW_OP_fbreg alone.
function frameOffset(bytes) {
  if (!(bytes instanceof Uint8Array) || bytes[0] !== 0x91) return null;
  const reader = new Reader(bytes, 1, "a location");
  const offset = reader.sleb();
  return reader.at === bytes.length ? offset : null;
}

// Where a parameter lives: in the frame ({ offset }); or, for an object
// passed by value, at the address in the frame ({ offset, deref: true },
// DW_OP_fbreg N, DW_OP_deref) or in a wasm local ({ local },
// DW_OP_WASM_location 0x0 N alone), as Clang places one; or null.
function parameterPlace(bytes) {
  const offset = frameOffset(bytes);
  if (offset !== null) return { offset };
  if (!(bytes instanceof Uint8Array)) return null;
  const reader = new Reader(bytes, 1, "a location");
  if (bytes[0] === 0x91) {
    const at = reader.sleb();
    return reader.at === bytes.length - 1 && bytes[reader.at] === 0x06 ? { offset: at, deref: true } : null;
  }
  if (bytes[0] !== 0xed || bytes[1] !== 0) return null;
  reader.at = 2;
  const local = reader.uleb();
  return reader.at === bytes.length ? { local } : null;
}

// The entries of a unit by offset, and each one's children.
function index(entries) {
  const where = new Map(entries.map((entry) => [entry.at, entry]));
  const positions = new Map(entries.map((entry, position) => [entry, position]));
  where.children = (entry) => {
    const found = [];
    for (let i = positions.get(entry) + 1; i < entries.length && entries[i].depth > entry.depth; i++) {
      if (entries[i].depth === entry.depth + 1) found.push(entries[i]);
    }
    return found;
  };
  return where;
}

// A function's parameters and local variables, with their scopes.
const PARAMETER = 0x05; // DW_TAG_formal_parameter
function variables(main, entries, where, whole, what = "main") {
  const read = [];
  let scopes = [];
  for (let i = entries.indexOf(main) + 1; i < entries.length && entries[i].depth > main.depth; i++) {
    const entry = entries[i];
    scopes = scopes.filter((scope) => scope.depth < entry.depth);
    if (entry.tag === TAG.lexical_block) {
      scopes.push({ depth: entry.depth, range: range(entry, `a block of ${what}`) });
    } else if (entry.tag === TAG.variable || (entry.tag === PARAMETER && entry.depth === main.depth + 1)) {
      const name = entry.attrs.get(AT.name) ?? "";
      const place = entry.tag === PARAMETER ? parameterPlace(entry.attrs.get(AT.location))
        : frameOffset(entry.attrs.get(AT.location)) === null ? null : { offset: frameOffset(entry.attrs.get(AT.location)) };
      if (place === null && entry.tag === PARAMETER && !name) continue; // a parameter without a name: never read
      if (place === null) throw new StepsError(`"${name}": only variables in ${what}'s frame are read`);
      const type = entry.attrs.get(AT.type)?.ref;
      const named = type === undefined ? null : { at: type, name: typeName(where.get(type), where) };
      // A type that is neither a base type, an array of one nor std::string
      // (a pointer, a std::vector): its name alone, which a step shows in
      // place of a value.
      const described = (named && describeType(named, (at) => typeEntry(at, where))) || { name: named?.name ?? "?" };
      read.push({ name, ...place, line: entry.attrs.get(AT.decl_line),
                  scope: scopes.at(-1)?.range ?? whole, type: described, ...(entry.tag === PARAMETER ? { parameter: true } : {}) });
    }
  }
  return read;
}

// The rows of the line program at an offset: [{ address, line, isStmt,
// prologueEnd, endSequence }].
function lineRows(bytes, offset) {
  if (!bytes) throw new StepsError("no .debug_line section");
  const reader = new Reader(bytes, offset, ".debug_line");
  const length = reader.u32();
  if (length >= 0xfffffff0) throw new StepsError("a 64-bit line table, which is not read");
  const end = reader.at + length;
  const version = reader.u16();
  if (version !== 4 && version !== 5) throw new StepsError(`a line table of DWARF ${version}, which is not read`);
  let addressSize = 4;
  if (version === 5) {
    addressSize = reader.u8();
    reader.u8(); // segment selector size
  }
  const headerLength = reader.u32();
  const program = reader.at + headerLength;
  const minimumLength = reader.u8();
  const maximumOps = reader.u8();
  if (maximumOps !== 1) throw new StepsError(`a line table of ${maximumOps} operations an instruction`);
  const defaultIsStmt = reader.u8() !== 0;
  const lineBase = reader.u8() << 24 >> 24;
  const lineRange = reader.u8();
  const opcodeBase = reader.u8();
  const argumentCounts = [0, ...reader.take(opcodeBase - 1)];
  reader.at = program; // the file and directory tables are not needed

  const rows = [];
  let state;
  const reset = () => {
    state = { address: 0, line: 1, isStmt: defaultIsStmt, prologueEnd: false };
  };
  const row = (endSequence) => {
    rows.push({ address: state.address, line: state.line, isStmt: state.isStmt, prologueEnd: state.prologueEnd,
                endSequence });
    state.prologueEnd = false;
  };
  reset();
  while (reader.at < end) {
    const opcode = reader.u8();
    if (opcode >= opcodeBase) {
      const adjusted = opcode - opcodeBase;
      state.address += Math.floor(adjusted / lineRange) * minimumLength;
      state.line += lineBase + (adjusted % lineRange);
      row(false);
      continue;
    }
    switch (opcode) {
      case 0: {
        const size = reader.uleb();
        const next = reader.at + size;
        const extended = reader.u8();
        if (extended === 1) {
          row(true);
          reset();
        } else if (extended === 2) {
          state.address = reader.fixed(size - 1 || addressSize);
        } else if (extended !== 3 && extended !== 4) { // define_file, set_discriminator: not needed
          throw new StepsError(`a line program's extended opcode 0x${extended.toString(16)}, which is not read`);
        }
        reader.at = next;
        break;
      }
      case 1: row(false); break; // copy
      case 2: state.address += reader.uleb() * minimumLength; break;
      case 3: state.line += reader.sleb(); break;
      case 4: case 5: case 12: reader.uleb(); break; // file, column, ISA
      case 6: state.isStmt = !state.isStmt; break;
      case 7: case 11: break; // basic block, epilogue begin
      case 8: state.address += Math.floor((255 - opcodeBase) / lineRange) * minimumLength; break;
      case 9: state.address += reader.u16(); break;
      case 10: state.prologueEnd = true; break;
      default: for (let i = 0; i < argumentCounts[opcode]; i++) reader.uleb(); // one this table declares
    }
  }
  return rows;
}

// A function's name as the learner writes it: qualified by its class and
// namespaces (a member's definition names its declaration).
const LINKAGE_NAME = 0x6e;
const DECLARATION = 0x47; // a definition's own declaration, where it is a member
function functionName(entry, where) {
  const declared = where.get(entry.attrs.get(DECLARATION)?.ref) ?? entry;
  const scopes = [];
  for (let parent = declared.parent; parent && parent.tag !== TAG.compile_unit; parent = parent.parent) {
    scopes.unshift(parent.attrs.get(AT.name) ?? "(anonymous namespace)");
  }
  return {
    name: [...scopes, declared.attrs.get(AT.name) ?? entry.attrs.get(AT.name) ?? "?"].join("::"),
    linkage: entry.attrs.get(LINKAGE_NAME) ?? declared.attrs.get(LINKAGE_NAME) ?? null,
  };
}

// What the module says of every function with code in main's unit:
// [{ name, linkage (its symbol; main's is wasi-libc's), low, high,
// frameBase, frame, rows, details() }], rows those of the unit's line table
// within [low, high), details() giving { variables (its parameters, then
// its locals), returns (the type it gives back, described, or null) }.
export function readFunctions(bytes) {
  const sections = customSections(bytes);
  for (const { unit, entries } of units(sections)) {
    const root = entries[0];
    if (!entries.some((entry) => entry.tag === TAG.subprogram && entry.attrs.has(AT.low_pc) &&
                                 entry.attrs.get(AT.name) === "main")) continue;
    const where = index(entries);
    const statements = root.attrs.get(AT.stmt_list);
    if (statements === undefined) throw new StepsError("main's unit has no line table");
    const all = lineRows(sections[".debug_line"], statements);
    const found = [];
    for (const entry of entries) {
      if (entry.tag !== TAG.subprogram || !entry.attrs.has(AT.low_pc)) continue;
      const { name, linkage } = functionName(entry, where);
      const isMain = name === "main" && entry.parent?.tag === TAG.compile_unit;
      const [low, high] = range(entry, isMain ? "main" : name);
      const { text, local } = frameBase(entry.attrs.get(AT.frame_base));
      // what a function of the library's need not be read for: asked for
      // each function the calls are in
      const details = () => {
        const returned = entry.attrs.get(AT.type)?.ref;
        const named = returned === undefined ? null : { at: returned, name: typeName(where.get(returned), where) };
        return {
          variables: variables(entry, entries, where, [low, high], isMain ? "main" : name),
          returns: named && (describeType(named, (at) => typeEntry(at, where)) || { name: named.name }),
        };
      };
      found.push({ name, linkage: isMain ? "__original_main" : linkage, low, high, frameBase: text, frame: local,
                   rows: all.filter(({ address }) => address >= low && address < high), details });
    }
    return found;
  }
  throw new StepsError("no DWARF for main");
}

// What the module says of main: { low, high, frameBase, frame, variables,
// rows }, rows those of main's unit's line table within [low, high).
export function readMain(bytes) {
  const sections = customSections(bytes);
  for (const { unit, entries } of units(sections)) {
    const root = entries[0];
    const main = entries.find((entry) => entry.tag === TAG.subprogram && entry.attrs.has(AT.low_pc) &&
                                         entry.attrs.get(AT.name) === "main");
    if (!main) continue;
    const where = index(entries);
    const [low, high] = range(main, "main");
    const { text, local } = frameBase(main.attrs.get(AT.frame_base));
    const statements = root.attrs.get(AT.stmt_list);
    if (statements === undefined) throw new StepsError("main's unit has no line table");
    const rows = lineRows(sections[".debug_line"], statements)
      .filter(({ address }) => address >= low && address < high);
    return { low, high, frameBase: text, frame: local, variables: variables(main, entries, where, [low, high]),
             rows };
  }
  throw new StepsError("no DWARF for main");
}
