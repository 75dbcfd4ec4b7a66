// A variable's value, read from the module's memory by the type that the
// build's table gives it (step-calls.js's describeType()), written as gdb
// prints it: integers in decimal, a char as its number and its quoted
// character (97 'a'), bool as true or false, float and double with 9 and
// 17 significant digits as C's %g writes them (0.100000001,
// 0.10000000000000001), an enum by its enumerator (HIJAU, Arah::TIMUR,
// (HIJAU | BIRU) for bits of one that holds bits, else its number), arrays
// in braces with runs of more than ten equal elements folded ({0 <repeats
// 16 times>}) and at most 200 elements, an array of char and std::string as
// quoted text, a struct by its fields ({x = 1, y = 2}, a base class as
// <Hewan> = {...}, static members left out), a std::vector as the array of
// its elements ({1, 2, 3}, {}), a reference as what it refers to.  A type
// it cannot read gives null, and so does memory that does not hold what
// the type says (a vector whose pointers make no array).
//
// A pointer is named by the place it points at, as placesOf() names
// places: "→ x", "→ angka[2]", "→ t.x", "→ titik[1].x", "→ angka[4]" (one
// past the end), "nullptr"; one into a std::vector's or a std::string's
// elements by the variable's own ("→ angka[1]").  Into a block from new:
//
//   → new Titik {x = 5, y = 6}        at a block of one, with its value
//   → new std::string[2] {"a", "b"}   at the first of an array of them
//   → (new Titik[2])[1], → (new Titik).y, → (new Titik[2])[2]   into one
//   → new int[≤3] {7, 8, 9}           where the count is not known
//
// Blocks are found only where placesOf() is told where the heap starts.
// A block is of the type that the pointers at its first element point at
// (the largest, where they differ), else of the pointer's own.  The C
// library's malloc (dlmalloc, as wasi-libc has it) keeps in a block's
// header its size in multiples of 16 bytes, not the count new asked for,
// which only new[] of a type with a destructor keeps (in a word before the
// first element): where the header leaves more than one count possible,
// the block shows as many as it has room for, and its name says so with
// ≤.  Within one value at most ten blocks show their values, and none
// twice on the way into it (a list's nodes): past those a block is named
// with {...}.  A pointer to anywhere else (a place that is gone, a global,
// the middle of an int, a block freed) is "→ ? 0x0001a2b4", its address,
// and what is there is not read.  A char
// pointer is shown as gdb shows it, as text up to its NUL (at most 200
// characters), after the place where it is known: "→ nama[0] \"Budi\"",
// within that array or string; "→ \"halo\"" where it is not (a literal).
//
// std::string is libc++'s, in wasm32, as Debian's wasi-libc lays it out:
// 12 bytes, whose last byte's top bit tells the long form (a pointer to the
// text, its size, then its capacity, whose top bit is that one) from the
// short one (up to ten bytes of text and a NUL, then the size in the last
// byte).  std::vector is three pointers: to its first element, past its
// last and past its room (describeType() checks that its fields are so).

const REPEATS = 10; // gdb's "repeats" threshold: a run longer than this is folded
const ELEMENTS = 200; // gdb's "print elements" limit
const BLOCKS = 10; // blocks from new whose values one value shows

const INTEGERS = { 1: ["getInt8", "getUint8"], 2: ["getInt16", "getUint16"], 4: ["getInt32", "getUint32"],
  8: ["getBigInt64", "getBigUint64"] };
const isChar = ({ size, encoding }) => size === 1 && /char/.test(encoding);

// A byte as gdb writes it between the quotes given.
const NAMED = { 7: "a", 8: "b", 9: "t", 10: "n", 11: "v", 12: "f", 13: "r" };
function escaped(byte, quote) {
  const c = String.fromCharCode(byte);
  if (c === quote || c === "\\") return `\\${c}`;
  if (byte >= 32 && byte < 127) return c;
  return `\\${NAMED[byte] ?? byte.toString(8).padStart(3, "0")}`;
}

// Items as gdb lists them: each as each() writes it, but a run of more
// than REPEATS equal ones as one part, { run: "X <repeats N times>" }, X
// as run() writes it; until ELEMENTS are shown, where a run shows as
// runCost(N) of them (gdb counts a string's run whole, an array's as
// REPEATS), and then "..." where items are left.  length: how many there
// are, of which items may hold only the first.
function listed(items, each, run = each, { runCost = (count) => count, length = items.length } = {}) {
  const parts = [];
  let shown = 0;
  let n = 0;
  while (n < items.length && shown < ELEMENTS) {
    let end = n;
    while (end < items.length && items[end] === items[n]) end += 1;
    if (end - n > REPEATS) {
      parts.push({ run: `${run(items[n])} <repeats ${end - n} times>` });
      shown += runCost(end - n);
      n = end;
    } else {
      parts.push(each(items[n++]));
      shown += 1;
    }
  }
  return { parts, more: n < length ? "..." : "" };
}

// Bytes as gdb prints a string: quoted stretches between folded runs.
function quoted(bytes, length = bytes.length) {
  const { parts, more } = listed(bytes, (byte) => escaped(byte, '"'), (byte) => `'${escaped(byte, "'")}'`, { length });
  const joined = [];
  for (const part of parts) {
    if (part.run) joined.push(part.run);
    else if (typeof joined.at(-1) === "object") joined.at(-1).text += part;
    else joined.push({ text: part });
  }
  return (joined.map((part) => part.text === undefined ? part : `"${part.text}"`).join(", ") || '""') + more;
}

// Values in braces, as gdb lists an array's elements; length as listed's.
function braced(values, length) {
  const { parts, more } = listed(values, String, String, { runCost: () => REPEATS, length });
  return `{${parts.map((part) => part.run ?? part).join(", ")}${more}}`;
}

// C's %.{digits}g, and gdb's inf and nan(0xMANTISSA).
function floating(value, digits, bits) {
  if (Number.isNaN(value)) {
    const top = BigInt(digits === 9 ? 31 : 63);
    const mantissa = bits & ((1n << (digits === 9 ? 23n : 52n)) - 1n);
    return `${bits >> top ? "-" : ""}nan(0x${mantissa.toString(16)})`;
  }
  if (!Number.isFinite(value)) return value < 0 ? "-inf" : "inf";
  if (Object.is(value, -0)) return "-0";
  const trimmed = (text) => (text.includes(".") ? text.replace(/\.?0+$/, "") : text);
  const [mantissa, exponent] = value.toExponential(digits - 1).split("e");
  const power = Number(exponent);
  if (power >= -4 && power < digits) return trimmed(value.toFixed(digits - 1 - power));
  return `${trimmed(mantissa)}e${power < 0 ? "-" : "+"}${String(Math.abs(power)).padStart(2, "0")}`;
}

// A base type's value at address, or null.
function base(view, address, type) {
  const { size, encoding } = type;
  if (encoding === "boolean" && size === 1) {
    const byte = view.getUint8(address);
    return ["false", "true"][byte] ?? String(byte);
  }
  if (encoding === "float" && size === 4) {
    return floating(view.getFloat32(address, true), 9, BigInt(view.getUint32(address, true)));
  }
  if (encoding === "float" && size === 8) {
    return floating(view.getFloat64(address, true), 17, view.getBigUint64(address, true));
  }
  const signed = encoding === "signed" || encoding === "signed_char";
  if (!signed && encoding !== "unsigned" && encoding !== "unsigned_char") return null;
  const read = INTEGERS[size]?.[signed ? 0 : 1];
  if (!read) return null;
  const value = view[read](address, true);
  return isChar(type) ? `${value} '${escaped(value & 0xff, "'")}'` : String(value);
}

// An enum's value as gdb prints it: its enumerator's name; where each
// enumerator is a bit of its own (or 0), the bits it has by their names,
// and those left as (... | unknown: 0x8); else its number.
function enumerated(view, address, { size, encoding, enumerators }) {
  const read = INTEGERS[size]?.[encoding === "unsigned" ? 1 : 0];
  if (!read) return null;
  const value = BigInt(view[read](address, true));
  const named = enumerators.find(([, number]) => BigInt(number) === value);
  if (named) return named[0];
  let bits = 0n;
  const flags = enumerators.every(([, number]) => {
    const bit = BigInt(number);
    const one = bit >= 0n && (bit & (bit - 1n)) === 0n && (bits & bit) === 0n;
    bits |= bit;
    return one;
  });
  if (!flags) return value.toString();
  const parts = [];
  let left = value;
  for (const [name, number] of enumerators) {
    if ((left & BigInt(number)) === 0n) continue;
    parts.push(name);
    left &= ~BigInt(number);
  }
  if (left !== 0n) parts.push(`unknown: 0x${BigInt.asUintN(64, left).toString(16)}`);
  return parts.length ? `(${parts.join(" | ")})` : "0";
}

const sizeOf = (type) => (type.counts ? type.counts.reduce((size, count) => size * count, sizeOf(type.element) || 0)
  : type.size);

// An array's element type: for more than one dimension, an array itself.
const elementOf = ({ element, counts: [, ...inner] }) => (inner.length ? { element, counts: inner } : element);

// A std::string's bytes (web/tools/string-layout.mjs checks this against
// the library's own at build time), or null where they lie outside memory.
export function stringText(view, address) {
  const last = view.getUint8(address + 11);
  const long = last & 0x80;
  const length = long ? view.getUint32(address + 4, true) : last;
  const text = long ? view.getUint32(address, true) : address;
  return text + length > view.byteLength ? null : new Uint8Array(view.buffer, text, length);
}

// A std::vector's elements, { begin, count }, or null where its three
// pointers make no array of them in memory (nor, where the heap is known,
// in a block from new that has room for them).
function vectorElements(view, address, element, heap) {
  const [begin, end, room] = [0, 4, 8].map((offset) => view.getUint32(address + offset, true));
  const size = sizeOf(element);
  if (!size || begin > end || end > room || room > view.byteLength || (end - begin) % size || (room - begin) % size) {
    return null;
  }
  if (begin === 0 ? room !== 0 : heap && !(heap.at(begin)?.address === begin && heap.at(begin).room >= room - begin)) {
    return null;
  }
  return { begin, count: (end - begin) / size };
}

// A key for a type, the same for the same type however it is named
// (typedefs, const), by which a pointer's type is matched to a place's.
// A pointer in it is keyed by the name of what it points at: a type that
// holds a pointer to itself is described to a depth that depends on where
// it is met, and its key must not.
const keys = new WeakMap();
const bare = (name) => name.replace(/\b(const|volatile)\b/g, "").replace(/\s+/g, " ").trim();
function key(type) {
  if (!keys.has(type)) {
    const { pointer, reference, counts, element, string, vector, fields, enumerators, encoding, size } = type;
    keys.set(type, pointer ? `*${bare(pointer.name)}` : reference ? `&${bare(reference.name)}`
      : counts ? `${key(element)}[${counts}]` : string ? "string" : vector ? `vector<${key(vector)}>`
      : fields ? `{${fields.map((field) => `${field.name}@${field.offset}:${key(field.type)}`)}}`
      : enumerators ? `enum{${enumerators}}` : encoding ? `${encoding}${size}` : `?${bare(type.name)}`);
  }
  return keys.get(type);
}

// A type's name as a block from new is named by: without const, and
// libc++'s std::__2:: as std::.
const blockTypeName = (type) => type.name.replace(/^(const |volatile )+/, "").replace(/\bstd::__\w+::/g, "std::");
const hex = (address) => `0x${address.toString(16).padStart(8, "0")}`;
const part = (path) => (path.startsWith("new ") ? `(${path})` : path); // "(new Titik).x"

// The reading of one value: its memory, the places its pointers are named
// by, the types that the one being read is in (outside in: a type that is
// `again` one of them is that one), and the blocks from new being shown.
class Reading {
  constructor(view, places) {
    Object.assign(this, { view, places, within: [], showing: new Set(), shown: 0 });
  }

  resolved(type) {
    return type.again ? this.within[this.within.length - type.again] : type;
  }

  // A type that `outer` holds, resolved.
  held(outer, type) {
    this.within.push(outer);
    const resolved = this.resolved(type);
    this.within.pop();
    return resolved;
  }

  // The value of a type that `outer` holds, read at address.
  inner(outer, address, type) {
    this.within.push(outer);
    try {
      return this.value(address, type);
    } finally {
      this.within.pop();
    }
  }

  value(address, given) {
    const { view } = this;
    const type = this.resolved(given);
    const size = type && sizeOf(type);
    if (!size || address < 0 || address + size > view.byteLength) return null;
    if (type.string) {
      const text = type.size === 12 && stringText(view, address);
      return text ? quoted(text) : null;
    }
    if (type.vector) return this.vector(address, type);
    if (type.counts) return this.array(address, type);
    if (type.fields) return this.struct(address, type);
    if (type.pointer) return this.pointer(address, type);
    if (type.reference) return this.inner(type, view.getUint32(address, true), type.reference);
    if (type.enumerators) return enumerated(view, address, type);
    return base(view, address, type);
  }

  array(address, type) {
    const { element, counts: [count] } = type;
    const inner = elementOf(type);
    if (!inner.counts && isChar(element)) {
      const bytes = new Uint8Array(this.view.buffer, address, count);
      return quoted(bytes[count - 1] === 0 ? bytes.subarray(0, -1) : bytes); // gdb leaves out a NUL that ends it
    }
    return this.elements(type, address, inner, count);
  }

  // count elements of the type from address on, as gdb lists them, read
  // no further than the limit and the run of equal ones that crosses it.
  elements(outer, address, element, count) {
    const size = sizeOf(this.held(outer, element));
    const values = [];
    for (let n = 0; n < count && (n < ELEMENTS || values[n - 1] === values[ELEMENTS - 1]); n += 1) {
      const value = this.inner(outer, address + n * size, element);
      if (value === null) return null;
      values.push(value);
    }
    return braced(values, count);
  }

  vector(address, type) {
    const element = this.held(type, type.vector);
    const found = element && vectorElements(this.view, address, element, this.places?.heap);
    return found && this.elements(type, found.begin, type.vector, found.count);
  }

  struct(address, type) {
    if (!type.fields.length) return "{<No data fields>}";
    const parts = [];
    for (const { name, offset, type: field } of type.fields) {
      const value = this.inner(type, address + offset, field);
      if (value === null) return null;
      parts.push(`${name} = ${value}`);
    }
    return `{${parts.join(", ")}}`;
  }

  pointer(address, type) {
    const { view, places } = this;
    const target = view.getUint32(address, true);
    if (target === 0) return "nullptr";
    const pointee = this.held(type, type.pointer);
    this.within.push(type);
    try {
      const place = places?.find(target, pointee) ?? null;
      if (isChar(pointee)) {
        const text = target < view.byteLength && cString(view, target, place?.end ?? view.byteLength);
        return text ? `→ ${place ? `${place.name} ` : ""}${text}` : `→ ? ${hex(target)}`;
      }
      if (!place) return `→ ? ${hex(target)}`;
      if (!place.block) return `→ ${place.name}`;
      return `→ ${place.name} ${this.block(place.block)}`.trimEnd();
    } finally {
      this.within.pop();
    }
  }

  // A block from new's values: "{...}" past the limit, or where it is
  // shown already on the way here; "" where they cannot be read.
  block({ address, type }) {
    if (this.showing.has(address) || this.shown >= BLOCKS) return "{...}";
    this.showing.add(address);
    this.shown += 1;
    try {
      const value = this.value(address, type);
      return value === null ? "" : value.startsWith("{") ? value : `{${value}}`;
    } finally {
      this.showing.delete(address);
    }
  }
}

// Text at address as gdb prints a char pointer's: up to its NUL, at most
// ELEMENTS characters, and no further than end.
function cString(view, address, end) {
  const bytes = new Uint8Array(view.buffer, address, Math.max(0, Math.min(end, view.byteLength) - address));
  const nul = bytes.indexOf(0);
  const text = nul < 0 ? bytes : bytes.subarray(0, nul);
  return quoted(text.subarray(0, ELEMENTS + 1), text.length);
}

// The value at address of the type (describeType()'s description), as
// gdb prints it, or null for a type it cannot read; places (placesOf()'s)
// name what its pointers point at, and without them each is unknown.
export function formatted(view, address, type, places = null) {
  return new Reading(view, places).value(address, type);
}

// The place a reference at address (of the type described) refers to, as
// a pointer names it: "a", "angka[1]", "? 0x0001a2b4"; null for a type
// that is no reference.
export function refersTo(view, address, type, places = null) {
  if (!type.reference || address < 0 || address + 4 > view.byteLength) return null;
  const target = view.getUint32(address, true);
  const place = places?.find(target, type.reference);
  return place ? place.name : `? ${hex(target)}`;
}

// dlmalloc's chunks, as wasi-libc builds it (16-byte alignment, no
// footers): each chunk's header is two words before the block it gives,
// the second its size (a multiple of 16) with bit 0 set where the chunk
// before is in use and bit 1 where it is.  The first chunk is at the heap's
// start (__heap_base, 16-aligned past its header); the last, free, the top.
const CHUNK = 16;
const request = (bytes) => (bytes < 11 ? CHUNK : (bytes + 4 + 15) & ~15); // the chunk that malloc(bytes) takes

// The blocks in use from heapBase on, [{ address, room, size }] by
// address, walked as far as each chunk's header agrees with the next's.
function heapBlocks(view, heapBase) {
  const blocks = [];
  let chunk = heapBase + ((CHUNK - ((heapBase + 8) % CHUNK)) % CHUNK);
  while (chunk >= 0 && chunk + 8 <= view.byteLength) {
    const head = view.getUint32(chunk + 4, true);
    const size = head & ~7;
    if (size < CHUNK || size % CHUNK || chunk + size + 8 > view.byteLength) break;
    const next = view.getUint32(chunk + size + 4, true);
    const used = (head & 2) !== 0;
    if (((next & 1) !== 0) !== used) break;
    // a free chunk other than the top has one in use after it, and its size in the next's first word
    if (!used && (!(next & 2) || view.getUint32(chunk + size, true) !== size)) break;
    if (used) blocks.push({ address: chunk + 8, room: size - 4, size });
    chunk += size;
  }
  return blocks;
}

// The heap's blocks, with the one that an address is in or just past.
function heapOf(view, heapBase) {
  const blocks = heapBlocks(view, heapBase);
  return {
    at(address) {
      let [low, high] = [0, blocks.length - 1];
      while (low <= high) {
        const middle = (low + high) >> 1;
        const { address: start, room } = blocks[middle];
        if (address < start) high = middle - 1;
        else if (address > start + room) low = middle + 1;
        else return blocks[middle];
      }
      return null;
    },
  };
}

// A type with a destructor, which new[] keeps the count of before the
// first element: as far as the table tells, one with a std::string or a
// std::vector in it.
const destroyed = (type) => Boolean(type.string || type.vector || (type.counts && destroyed(type.element)) ||
  type.fields?.some((field) => destroyed(field.type)));
const alignment = (type) => (type.counts ? alignment(type.element)
  : type.fields ? Math.max(1, ...type.fields.map((field) => alignment(field.type)))
  : type.string || type.vector ? 4 : Math.min(type.size, 8));

// How a block holds elements of the type, for a pointer at address:
// { first (the first element's address), count (null where the header
// leaves it open), least, most (as many as it has room for) }, or null.
function layout(view, block, type, address) {
  const size = sizeOf(type);
  if (!block || !size) return null;
  const cookie = Math.max(4, alignment(type));
  if (destroyed(type) && (address - block.address) % size !== 0 && block.room >= cookie) {
    const count = view.getUint32(block.address + cookie - 4, true);
    if (count === 0 || request(cookie + count * size) !== block.size) return null;
    return { first: block.address + cookie, count, least: count, most: count };
  }
  const most = Math.floor(block.room / size);
  let least = most;
  while (least > 1 && request((least - 1) * size) === block.size) least -= 1;
  return most < 1 ? null : { first: block.address, count: least === most ? most : null, least, most };
}

// The block as a place of its own: { address, type (of one, or an array
// of as many as it has room for), name }.
function blockPlace(type, { first, count, most }) {
  const named = blockTypeName(type);
  const name = count === 1 ? `new ${named}` : `new ${named}[${count === null ? "≤" : ""}${most}]`;
  return { address: first, type: count === 1 ? type : { name, element: type, counts: [most] }, name };
}

const pointing = new WeakMap();
// Whether a value of the type holds a pointer or a reference.
export function holdsPointers(type) {
  if (!pointing.has(type)) {
    pointing.set(type, false); // while it is asked, within itself
    const { pointer, reference, again, counts, element, vector, fields } = type;
    pointing.set(type, Boolean(pointer || reference || again || (counts && holdsPointers(element)) ||
      (vector && holdsPointers(vector)) || fields?.some((field) => holdsPointers(field.type))));
  }
  return pointing.get(type);
}

const SCANNED = 100000; // values looked into for pointers, at most

// The types of the heap's blocks, as the pointers at their first
// elements tell them: those in the regions, and in the blocks they point
// at, and so on; Map(block's address => { type, first }: the largest
// type, where pointers of more than one type point there, and where its
// first element is).
function blockTypes(view, heap, regions) {
  const types = new Map();
  const scanned = new Set();
  let left = SCANNED;
  const scan = (address, given, within) => {
    const type = given.again ? within[within.length - given.again] : given;
    const size = type && sizeOf(type);
    if (!size || !holdsPointers(type) || left-- <= 0 || address < 0 || address + size > view.byteLength) return;
    const inner = [...within, type];
    if (type.pointer || type.reference) {
      const target = view.getUint32(address, true);
      const given = type.pointer ?? type.reference;
      const pointee = given.again ? inner[inner.length - given.again] : given;
      const block = heap.at(target);
      const shape = block && layout(view, block, pointee, target);
      if (!shape || shape.first !== target) return;
      const told = types.get(block.address);
      if (!told || sizeOf(pointee) > sizeOf(told.type)) types.set(block.address, { type: pointee, first: target });
      if (scanned.has(target)) return;
      scanned.add(target);
      for (let n = 0; n < shape.least; n += 1) scan(target + n * sizeOf(pointee), pointee, inner);
    } else if (type.fields) {
      for (const field of type.fields) scan(address + field.offset, field.type, inner);
    } else if (type.counts || type.vector) {
      const found = type.vector ? vectorElements(view, address, type.vector, heap)
        : { begin: address, count: type.counts[0] };
      const element = type.vector ?? elementOf(type);
      for (let n = 0; found && n < found.count; n += 1) scan(found.begin + n * sizeOf(element), element, inner);
    }
  };
  for (const { address, type } of regions) scan(address, type, []);
  return types;
}

// The block from new that an address of the type is in, as a place:
// { name, block } where it points at its first element, block being the
// block's blockPlace(); { name } where it points into it; or null.  The
// block is of the type that the pointers at its start tell (types), where
// a place of the type is in it there, else of the type asked.
function blockAt(view, heap, types, address, type) {
  const block = heap.at(address);
  if (!block) return null;
  const memory = { view, heap };
  const wanted = key(type);
  const told = types.get(block.address);
  for (const as of told && key(told.type) !== wanted ? [told.type, type] : [type]) {
    const shape = layout(view, block, as, as === type ? address : told.first);
    if (!shape || address < shape.first || address > shape.first + shape.most * sizeOf(as)) continue;
    const place = blockPlace(as, shape);
    if (as === type && address === place.address) return { name: place.name, block: place };
    const within = [];
    placesIn(place.name, place.address, place.type, address, wanted, memory, within);
    const found = best(within);
    if (found) return { name: found.name, end: found.end ?? place.address + sizeOf(place.type) };
  }
  return null;
}

// A vector's or a string's elements, where they lie: { begin, count,
// element, width }, or null.
function elementsOf(view, heap, address, type) {
  if (address < 0 || address + 12 > view.byteLength) return null;
  if (type.vector) {
    const found = vectorElements(view, address, type.vector, heap);
    return found && { ...found, element: type.vector, width: sizeOf(type.vector) };
  }
  const text = type.size === 12 && stringText(view, address);
  return text && { begin: text.byteOffset, count: text.length, element: { size: 1, encoding: "signed_char" }, width: 1 };
}

// The places within a value of the type at start that an address of a
// type (of the key wanted; any, for null) names, into out, outermost
// first: each { name, past (one past an array's end), end (where the char
// array or string that it is in ends, or the place itself) }.  view, where
// given, finds a vector's and a string's elements.
function placesIn(path, start, type, address, wanted, memory, out, end = null) {
  const matches = (inner) => wanted === null || key(inner) === wanted;
  const size = sizeOf(type);
  if (!size || type.reference) return;
  const elements = memory.view && (type.vector || type.string) && elementsOf(memory.view, memory.heap, start, type);
  if (elements) {
    const { begin, count, element, width } = elements;
    const index = Math.floor((address - begin) / width);
    const last = begin + count * width;
    if (index >= 0 && index < count) {
      placesIn(`${part(path)}[${index}]`, begin + index * width, element, address, wanted, memory, out,
               type.string ? last : null);
    } else if (address === last && wanted !== null && matches(element)) {
      out.push({ name: `${part(path)}[${index}]`, past: !type.string, end: last }); // a string's NUL is one of it
    }
  }
  if (address < start || address > start + size) return;
  if (address === start + size) {
    if (type.counts && matches(elementOf(type))) out.push({ name: `${part(path)}[${type.counts[0]}]`, past: true });
    return;
  }
  if (address === start && matches(type)) out.push({ name: path, past: false, end: end ?? start + size });
  if (type.fields) {
    for (const field of type.fields) {
      const name = field.base ? path : `${part(path)}.${field.name}`;
      placesIn(name, start + field.offset, field.type, address, wanted, memory, out);
    }
  } else if (type.counts) {
    const element = elementOf(type);
    const width = sizeOf(element);
    const index = Math.floor((address - start) / width);
    const text = !element.counts && isChar(element) ? start + size : null;
    placesIn(`${part(path)}[${index}]`, start + index * width, element, address, wanted, memory, out, text);
  }
}

// The best of the places found: one that is there, before one that an
// array's end is just before.
const best = (found) => found.find(({ past }) => !past) ?? found[0] ?? null;

// The places that a pause's pointers are named by: regions are the
// variables in memory, [{ name, address, type }] (a type as
// describeType() describes it), in the order they are looked in; view is
// the module's memory, by which a vector's and a string's elements are
// found; heap, where given, is where the heap starts (the module's
// __heap_base), by which blocks from new are found.  Its name(address,
// type) is the name of the place at address that a pointer to the type
// points at ("x", "angka[2]", "t.x", "titik[1].x", "angka[4]" one past
// an array's end, "(new int[3])[1]"), or null; find(address, type) gives
// { name, end, block }: end, where the char array or string it is in
// ends; block, for a block from new whose first element it points at,
// { address, type } of its values.
export function placesOf(regions, view = null, { heap: heapBase = null } = {}) {
  let heap;
  let types = null; // the blocks' types, found when first needed
  const places = {
    get heap() {
      if (heap === undefined) heap = view && heapBase !== null ? heapOf(view, heapBase) : null;
      return heap;
    },
    find(address, type) {
      const wanted = type.name === "void" && !type.size ? null : key(type);
      const memory = { view, heap: places.heap };
      const found = [];
      for (const { name, address: start, type: region } of regions) {
        placesIn(name, start, region, address, wanted, memory, found);
      }
      const place = best(found);
      if (place) return { name: place.name, end: place.end };
      if (!memory.heap || wanted === null) return null;
      types ??= blockTypes(view, memory.heap, regions);
      const block = blockAt(view, memory.heap, types, address, type);
      return block && { ...block, end: block.end ?? (block.block && block.block.address + sizeOf(block.block.type)) };
    },
    name(address, type) {
      return places.find(address, type)?.name ?? null;
    },
  };
  return places;
}
