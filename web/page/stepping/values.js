// A variable's value, read from the module's memory by the type that the
// build's table gives it, written as gdb prints it: integers in decimal, a
// char as its number and its quoted character (97 'a'), bool as true or
// false, float and double with 9 and 17 significant digits as C's %g
// writes them (0.100000001, 0.10000000000000001), arrays in braces with
// runs of more than ten equal elements folded ({0 <repeats 16 times>}),
// an array of char and std::string as quoted text.  A type it cannot read
// gives null.
//
// std::string is libc++'s, in wasm32, as Debian's wasi-libc lays it out:
// 12 bytes, whose last byte's top bit tells the long form (a pointer to the
// text, its size, then its capacity, whose top bit is that one) from the
// short one (up to ten bytes of text and a NUL, then the size in the last
// byte).

const REPEATS = 10; // gdb's "repeats" threshold: a run longer than this is folded
const ELEMENTS = 200; // gdb's "print elements" limit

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

// Items as gdb lists them, at most ELEMENTS: each as each() writes it, but
// a run of more than REPEATS equal ones as one part, { run: "X <repeats N
// times>" }, X as run() writes it.
function listed(items, each, run = each) {
  const parts = [];
  for (let n = 0; n < Math.min(items.length, ELEMENTS);) {
    let end = n;
    while (end < items.length && items[end] === items[n]) end += 1;
    if (end - n > REPEATS) {
      parts.push({ run: `${run(items[n])} <repeats ${end - n} times>` });
      n = end;
    } else {
      parts.push(each(items[n++]));
    }
  }
  return { parts, more: items.length > ELEMENTS ? "..." : "" };
}

// Bytes as gdb prints a string: quoted stretches between folded runs.
function quoted(bytes) {
  const { parts, more } = listed(bytes, (byte) => escaped(byte, '"'), (byte) => `'${escaped(byte, "'")}'`);
  const joined = [];
  for (const part of parts) {
    if (part.run) joined.push(part.run);
    else if (typeof joined.at(-1) === "object") joined.at(-1).text += part;
    else joined.push({ text: part });
  }
  return (joined.map((part) => part.text === undefined ? part : `"${part.text}"`).join(", ") || '""') + more;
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

function array(view, address, { element, counts: [count, ...inner] }) {
  const type = inner.length ? { element, counts: inner } : element;
  if (!inner.length && isChar(element)) {
    const bytes = new Uint8Array(view.buffer, address, count);
    return quoted(bytes[count - 1] === 0 ? bytes.subarray(0, -1) : bytes); // gdb leaves out a NUL that ends it
  }
  const size = sizeOf(type);
  const elements = [];
  for (let n = 0; n < count && size; n += 1) elements.push(formatted(view, address + n * size, type));
  if (!size || elements.includes(null)) return null;
  const { parts, more } = listed(elements, String);
  return `{${parts.map((part) => part.run ?? part).join(", ")}${more}}`;
}

const sizeOf = (type) => (type.counts ? type.counts.reduce((size, count) => size * count, sizeOf(type.element))
  : !type.string && type.size);

// A std::string's bytes (web/tools/string-layout.mjs checks this against
// the library's own at build time), or null where they lie outside memory.
export function stringText(view, address) {
  const last = view.getUint8(address + 11);
  const long = last & 0x80;
  const length = long ? view.getUint32(address + 4, true) : last;
  const text = long ? view.getUint32(address, true) : address;
  return text + length > view.byteLength ? null : new Uint8Array(view.buffer, text, length);
}

function string(view, address, { size }) {
  const text = size === 12 && stringText(view, address);
  return text ? quoted(text) : null;
}

// The value at address of the type (the table's description), as gdb
// prints it, or null for a type it cannot read.
export function formatted(view, address, type) {
  if (type.string) return string(view, address, type);
  if (type.counts) return array(view, address, type);
  return base(view, address, type);
}
