// values.js and describeType() on every kind of value a first course
// writes: dwarf-modules/values.cpp and value-kinds.cpp, built here for
// wasm32-wasi at -O0 -g by LLVM 14 (Debian's clang++, the build's, with
// wasi-libc and libc++ for wasm32) and by LLVM 21 (@yowasp/clang, with the
// page's flags), each linked exporting __heap_base, and run under node's
// WASI to their call of stop(), where each of main's variables is read as
// a step reads it; the structs, arrays, strings and enums against what gdb
// prints of them in a native build; the types read from the module's bytes
// against those read from llvm-dwarfdump-14's text; and, on memory laid
// out by hand, what a module seldom shows: vectors whose pointers are not
// sane, blocks from new as the C library's headers tell them, gdb's limits.
//
//     node --test values.test.mjs
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { WASI } from "node:wasi";
import { runClang } from "@yowasp/clang";
import { readMain } from "../page/stepping/dwarf.js";
import { describeType } from "../page/stepping/step-calls.js";
import { dumpedMain } from "./dwarfdump.mjs";
import { formatted, placesOf, refersTo } from "../page/stepping/values.js";
import { COMPILE, LINK } from "../page/workers/compile-program.js";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const PROGRAMS = ["values.cpp", "value-kinds.cpp"];
const EXPORT_HEAP = LINK.find((flag) => flag.includes("__heap_base")); // as the page links a learner's
let folder;
const built = {}; // "values.cpp LLVM 14": module bytes

// Runs a command here, or fails with what it said.
function run(command, args, options = {}) {
  const ran = spawnSync(command, args, { cwd: folder, encoding: "utf8", timeout: 60_000, maxBuffer: 1 << 30,
                                         env: { ...process.env, TMPDIR: folder }, ...options });
  assert.equal(ran.status, 0, `${command} ${args.join(" ")}: ${ran.error ?? ran.stderr}`);
  return ran.stdout;
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "deret-values-"));
  const quiet = { stdout: null, stderr: (bytes) => bytes && process.stderr.write(bytes), fetchProgress: () => {} };
  for (const program of PROGRAMS) {
    const source = readFileSync(here(`dwarf-modules/${program}`));
    writeFileSync(join(folder, program), source);
    // Compiled and linked apart: clang runs wasm-opt on a link with -O, which would drop the DWARF.
    const wasm32 = ["--target=wasm32-wasi", "--sysroot=/usr"];
    run("clang++", [...wasm32, ...COMPILE, "-c", program, "-o", "llvm14.o"]);
    run("clang++", [...wasm32, EXPORT_HEAP, "llvm14.o", "-o", "llvm14.wasm"]);
    built[`${program} LLVM 14`] = readFileSync(join(folder, "llvm14.wasm"));
    const { "main.o": object } = await runClang(["clang++", ...COMPILE, "-c", "main.cpp", "-o", "main.o"],
                                                { "main.cpp": source }, quiet);
    const { "main.wasm": wasm } = await runClang(["clang++", ...LINK, "main.o", "-o", "main.wasm"],
                                                 { "main.o": object }, quiet);
    built[`${program} LLVM 21`] = wasm;
  }
}, { timeout: 240_000 });

after(() => rmSync(folder, { recursive: true, force: true }));

// main's variables where the module calls stop(first, other), as a step
// reads them: { name: value, or "refers" too for a reference, or the
// type's name for one it does not read }, and the address other.
function stopped(bytes) {
  const { variables } = readMain(new Uint8Array(bytes));
  const wasi = new WASI({ version: "preview1", args: ["main"], env: {}, returnOnExit: true });
  let instance;
  let read = null;
  const stop = (first, other) => {
    const frame = first - variables[0].offset;
    const view = new DataView(instance.exports.memory.buffer);
    const regions = variables.map(({ name, offset, type }) => ({ name, address: frame + offset, type }));
    const places = placesOf(regions, view, { heap: instance.exports.__heap_base.value });
    const values = {};
    for (const { name, offset, type } of variables) {
      const value = formatted(view, frame + offset, type, places);
      values[name] = value === null ? { type: type.name }
        : type.reference ? { value, refers: refersTo(view, frame + offset, type, places) } : value;
    }
    read = { values, other };
  };
  instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), { ...wasi.getImportObject(), deret: { stop } });
  assert.equal(wasi.start(instance), 0);
  assert.ok(read, "the module did not call stop()");
  return read;
}

// In values.cpp, the variables that gdb prints as a step does, and so
// compared with gdb's; std::vector is not among them (gdb prints
// libstdc++'s with its length and capacity), nor a static member (gdb
// prints it, a step leaves it out).
const AS_GDB = {
  t: "{x = 1, y = 2}",
  g: "{awal = {x = 1, y = 2}, akhir = {x = 6, y = 2}}",
  titik: "{{x = 1, y = 2}, {x = 3, y = 4}}",
  banyak: "{{x = 0, y = 0} <repeats 12 times>}",
  m: '{nama = "Budi", umur = 20, nilai = {80.5, 90, 75.25}, kode = "AB\\000\\000\\000"}',
  kucing: '{<Hewan> = {nama = "Tom"}, kaki = 4}',
  kosong: "{<No data fields>}",
  w: "HIJAU",
  campur: "(HIJAU | BIRU)",
  arah: "Arah::TIMUR",
  arah5: "(Arah::UTARA | Arah::TIMUR)",
  dua: "2",
  a: "{10, 20, 30, 40}",
  x: "5",
  nama: '"Budi\\000\\000\\000"',
  kata: '"sebuah kalimat yang panjang"',
};

const VALUES = {
  ...AS_GDB,
  hitung: "{nilai = 5}",
  angka: "{1, 2, 3}",
  kota: '{"Bandung", "Medan"}',
  hampa: "{}",
  jalur: "{{x = 0, y = 0}, {x = 3, y = 4}}",
  nol: "{0 <repeats 250 times>}",
  deret: `{${Array.from({ length: 200 }, (_, n) => n).join(", ")}...}`,
  px: "→ x",
  pa: "→ a[2]",
  akhir: "→ a[4]",
  py: "→ t.y",
  ptx: "→ titik[1].x",
  pt: "→ t",
  ptitik: "→ titik[0]",
  kosongp: "nullptr",
  ppx: "→ px",
  pv: "→ angka[1]",
  pvakhir: "→ angka[3]",
  pjy: "→ jalur[1].y",
  baru: "→ new int[≤3] {7, 8, 9}",
  tengah: "→ (new int[≤3])[1]",
  tb: "→ new Titik {x = 5, y = 6}",
  tby: "→ (new Titik).y",
  kepala: "→ new Simpul {isi = 1, berikut = → new Simpul {isi = 2, berikut = nullptr}}",
  lokal: "{isi = 3, berikut = → new Simpul {isi = 1, berikut = → new Simpul {isi = 2, berikut = nullptr}}}",
  ps: '→ new std::string[2] {"satu", "dua"}',
  r: { value: "5", refers: "x" },
  ra: { value: "20", refers: "a[1]" },
  rt: { value: "{x = 3, y = 4}", refers: "titik[1]" },
  rk: { value: "1", refers: "(new Simpul).isi" },
  salam: '→ "halo"',
  pn: '→ nama[0] "Budi"',
  pn2: '→ nama[2] "di"',
  pk: '→ kata[7] "kalimat yang panjang"',
  pvoid: "→ t",
  hilang: "→ ? 0x0007fff0",
};

// value-kinds.cpp's, but for rr's place, which the module tells.
const KINDS = {
  x: "4",
  a: "{1, 2, 3, 4}",
  lokal: "{z = 9}",
  gt: "{x = 1, y = 2}",
  gw: "geo::HIJAU",
  ga: "geo::Arah::SELATAN",
  px: "→ x",
  ppx: "→ px",
  pa: "→ a",
  ap: "{→ x, nullptr}",
  ra: { value: "{1, 2, 3, 4}", refers: "a" },
  rp: { value: "→ x", refers: "px" },
  pc: "→ x",
  cp: "→ x",
  cc: '→ "ya"',
  v: "3",
  pm: { type: "int Titik::*" },
  pf: { type: "int (*)(int)" },
  pj: { type: "int (*)(int, ...)" },
  g1: "{kiri = nullptr, kanan = → g2, isi = 1}",
  g2: "{kiri = → g1, kanan = nullptr, isi = 2}",
  sa: "{b = → sb, a = 1}",
  sb: "{a = → sa, b = 2}",
  bit: { type: "Bit" },
  maya: "{sisi = 3}", // without the pointer to its virtual functions
  rujuk: "{r = 4}",
  tak: "nullptr",
  gabung: { type: "Gabung" },
  anon: "{a = 5}",
  sisi: "KANAN",
  tanpa: "{p = 3}",
  vv: "{{1, 2}, {3}}",
  vb: { type: "std::__2::vector<bool, std::__2::allocator<bool> >" },
  peta: { type: "std::__2::map<int, int, std::__2::less<int>, std::__2::allocator<std::__2::pair<const int, int> > >" },
  kota: '{"Bandung", "Medan"}',
  vp: "{nullptr, → new Titik {x = 7, y = 8}}",
  pt: "→ new Titik[≤3] {{x = 1, y = 2}, {x = 3, y = 4}, {x = 5, y = 6}}",
  pt2: "→ (new Titik[≤3])[2]",
  pt3: "→ (new Titik[≤3])[3]",
  pd: "→ new double {2.5}",
  teks: '→ new char[≤12] "halo"',
};

const hex = (address) => `0x${address.toString(16).padStart(8, "0")}`;

test("each variable of values.cpp and value-kinds.cpp, as LLVM 14 and LLVM 21 build them", { timeout: 60_000 }, () => {
  for (const llvm of ["LLVM 14", "LLVM 21"]) {
    assert.deepEqual(stopped(built[`values.cpp ${llvm}`]).values, VALUES, `values.cpp ${llvm}`);
    const { values, other } = stopped(built[`value-kinds.cpp ${llvm}`]);
    assert.deepEqual(values, { ...KINDS, rr: { value: "8", refers: `? ${hex(other)}` } }, `value-kinds.cpp ${llvm}`);
  }
});

test("structs, arrays, strings and enums as gdb prints them, in a native build", { timeout: 120_000 }, () => {
  run("clang++", ["-std=c++17", "-O0", "-g", "-fstandalone-debug", "values.cpp", "-o", "values-native"]);
  const commands = ["break stop", "run", "up", ...Object.keys(AS_GDB).flatMap((name) => [`output ${name}`, "echo \\n"])];
  writeFileSync(join(folder, "commands.gdb"), `${commands.join("\n")}\n`);
  const printed = run("gdb", ["-q", "-batch", "-nx", "-x", "commands.gdb", "./values-native"], { input: "" })
    .trimEnd().split("\n").slice(-Object.keys(AS_GDB).length);
  assert.deepEqual(Object.fromEntries(Object.keys(AS_GDB).map((name, n) => [name, printed[n]])), AS_GDB);
});

test("the types read from the modules' bytes are those read from dwarfdump's text, and JSON", { timeout: 120_000 }, () => {
  for (const [name, bytes] of Object.entries(built)) {
    const file = join(folder, "module.wasm");
    writeFileSync(file, bytes);
    const { variables } = readMain(new Uint8Array(bytes));
    assert.deepEqual(variables, dumpedMain(file, folder).variables, name);
    assert.deepEqual(JSON.parse(JSON.stringify(variables)), variables, name);
  }
});

const INT = { name: "int", size: 4, encoding: "signed" };
const CHAR = { name: "char", size: 1, encoding: "signed_char" };
const TITIK = { name: "Titik", size: 8, fields: [{ name: "x", offset: 0, type: INT }, { name: "y", offset: 4, type: INT }] };
const SIMPUL = { name: "Simpul", size: 8, fields: [
  { name: "isi", offset: 0, type: INT },
  { name: "berikut", offset: 4, type: { name: "Simpul *", size: 4, pointer: { name: "Simpul", again: 2 } } },
] };

test("the types of values.cpp's variables, as describeType() gives them", () => {
  const types = Object.fromEntries(readMain(new Uint8Array(built["values.cpp LLVM 14"])).variables
    .map(({ name, type }) => [name, type]));
  assert.deepEqual(
    ["t", "kepala", "angka", "kucing", "w", "arah", "r", "salam", "pvoid"].map((name) => [name, types[name]]), [
      ["t", TITIK],
      ["kepala", { name: "Simpul *", size: 4, pointer: SIMPUL }],
      ["angka", { name: "std::__2::vector<int, std::__2::allocator<int> >", size: 12, vector: INT }],
      ["kucing", { name: "Kucing", size: 16, fields: [
        { name: "<Hewan>", offset: 0, base: true, type: { name: "Hewan", size: 12, fields: [
          { name: "nama", offset: 0, type: { name: "std::__2::string", string: true, size: 12 } }] } },
        { name: "kaki", offset: 12, type: INT }] }],
      ["w", { name: "Warna", size: 4, encoding: "unsigned", enumerators: [["MERAH", 0], ["HIJAU", 1], ["BIRU", 2]] }],
      ["arah", { name: "Arah", size: 4, encoding: "unsigned",
                 enumerators: [["Arah::UTARA", 1], ["Arah::SELATAN", 2], ["Arah::TIMUR", 4]] }],
      ["r", { name: "int &", size: 4, reference: INT }],
      ["salam", { name: "const char *", size: 4, pointer: { ...CHAR, name: "const char" } }],
      ["pvoid", { name: "void *", size: 4, pointer: { name: "void" } }],
    ]);
});

// describeType() on entries given by hand: { at: entry }, each entry as
// dwarf.js's typeEntry() gives it.
function described(entries, at, name) {
  const entry = (offset) => (entries[offset] ? { counts: [], members: [], declaration: false, enumClass: false,
                                                 name: null, ...entries[offset] } : null);
  return describeType({ at, name }, entry);
}
const member = (name, [at, typeName], offset, more = {}) => ({
  tag: "DW_TAG_member", name, type: { at, name: typeName }, offset, value: null, declaration: false, artificial: false,
  bits: false, ...more });

test("a type that points back at itself, or at one that points at it, is described finitely", () => {
  const int = [0x20, "int"];
  const entries = {
    0x10: { tag: "DW_TAG_structure_type", name: "Simpul", size: 8,
            members: [member("isi", int, 0), member("berikut", [0x30, "Simpul *"], 4)] },
    0x20: { tag: "DW_TAG_base_type", name: "int", size: 4, encoding: "signed" },
    0x30: { tag: "DW_TAG_pointer_type", type: { at: 0x10, name: "Simpul" } },
    // through a typedef: typedef struct S { Simpul_t *berikut; } Simpul_t;
    0x40: { tag: "DW_TAG_typedef", name: "Simpul_t", type: { at: 0x50, name: "S" } },
    0x50: { tag: "DW_TAG_structure_type", name: "S", size: 4, members: [member("berikut", [0x60, "Simpul_t *"], 0)] },
    0x60: { tag: "DW_TAG_pointer_type", type: { at: 0x40, name: "Simpul_t" } },
    // each at the other
    0x70: { tag: "DW_TAG_structure_type", name: "A", size: 4, members: [member("b", [0x80, "B *"], 0)] },
    0x80: { tag: "DW_TAG_pointer_type", type: { at: 0x90, name: "B" } },
    0x90: { tag: "DW_TAG_structure_type", name: "B", size: 4, members: [member("a", [0xa0, "A *"], 0)] },
    0xa0: { tag: "DW_TAG_pointer_type", type: { at: 0x70, name: "A" } },
  };
  const pointer = (name, type) => ({ name, size: 4, pointer: type });
  for (const [at, name, expected] of [
    [0x10, "Simpul", SIMPUL],
    [0x30, "Simpul *", pointer("Simpul *", SIMPUL)],
    [0x40, "Simpul_t", { name: "Simpul_t", size: 4, fields: [
      { name: "berikut", offset: 0, type: pointer("Simpul_t *", { name: "Simpul_t", again: 2 }) }] }],
    [0x70, "A", { name: "A", size: 4, fields: [{ name: "b", offset: 0, type: pointer("B *", { name: "B", size: 4,
      fields: [{ name: "a", offset: 0, type: pointer("A *", { name: "A", again: 4 }) }] }) }] }],
  ]) {
    const type = described(entries, at, name);
    assert.deepEqual(type, expected, name);
    assert.deepEqual(JSON.parse(JSON.stringify(type)), expected, name);
  }
});

test("std::vector only as libc++ lays it out; unions, bit fields, declarations and the library's others not", () => {
  const int = [0x20, "int"];
  const parameter = { ...member("_Tp", int, null), tag: "DW_TAG_template_type_parameter" };
  const entries = (members, size = 12) => ({
    0x10: { tag: "DW_TAG_class_type", name: "vector<int, std::__2::allocator<int> >", size, members },
    0x20: { tag: "DW_TAG_base_type", name: "int", size: 4, encoding: "signed" },
    0x30: { tag: "DW_TAG_union_type", name: "U", size: 4, members: [member("i", int, 0), member("f", int, 0)] },
    0x40: { tag: "DW_TAG_structure_type", name: "Bit", size: 4, members: [member("satu", int, 0, { bits: true })] },
    0x50: { tag: "DW_TAG_structure_type", name: "Tak", declaration: true },
    0x60: { tag: "DW_TAG_structure_type", name: "Statis", size: 8,
            members: [member("_vptr$Statis", int, 0, { artificial: true }),
                      member("jumlah", int, null, { declaration: true }), member("nilai", int, 4)] },
  });
  const pointers = (end, room = "__cap_") => [member("__begin_", int, 0), member("__end_", int, end),
                                               member(room, int, 8), parameter];
  const VECTOR = "std::__2::vector<int, std::__2::allocator<int> >";
  for (const [what, given, at, name, expected] of [
    ["libc++ 21's", entries(pointers(4)), 0x10, VECTOR, { name: VECTOR, size: 12, vector: INT }],
    ["libc++ 14's", entries(pointers(4, "__end_cap_")), 0x10, VECTOR, { name: VECTOR, size: 12, vector: INT }],
    ["its end elsewhere", entries(pointers(8)), 0x10, VECTOR, null],
    ["another size", entries(pointers(4), 16), 0x10, VECTOR, null],
    ["without its element's type", entries(pointers(4).slice(0, 3)), 0x10, VECTOR, null],
    ["another class of the library", entries(pointers(4)), 0x10, "std::__2::deque<int, std::__2::allocator<int> >",
     null],
    ["a union", entries([]), 0x30, "U", null],
    ["a bit field", entries([]), 0x40, "Bit", null],
    ["a declaration alone", entries([]), 0x50, "Tak", null],
    ["a static member and the virtual functions' pointer, left out", entries([]), 0x60, "Statis",
     { name: "Statis", size: 8, fields: [{ name: "nilai", offset: 4, type: INT }] }],
  ]) {
    assert.deepEqual(described(given, at, name), expected, what);
  }
});

// A memory of the size, with words and bytes set at addresses.
function memory(size, words = {}, bytes = {}) {
  const view = new DataView(new ArrayBuffer(size));
  for (const [at, word] of Object.entries(words)) view.setInt32(Number(at), word, true);
  for (const [at, text] of Object.entries(bytes)) {
    [...text].forEach((c, n) => view.setUint8(Number(at) + n, c.charCodeAt(0)));
  }
  return view;
}
const pointer = (type) => ({ name: `${type.name} *`, size: 4, pointer: type });
const reference = (type) => ({ name: `${type.name} &`, size: 4, reference: type });

test("enums as gdb prints them: an enumerator, bits by their names, else the number", () => {
  const enumeration = (name, size, encoding, enumerators) => ({ name, size, encoding, enumerators });
  const warna = enumeration("Warna", 4, "unsigned", [["MERAH", 0], ["HIJAU", 1], ["BIRU", 2]]);
  const arah = enumeration("Arah", 4, "unsigned", [["Arah::UTARA", 1], ["Arah::SELATAN", 2], ["Arah::TIMUR", 4]]);
  const angka = enumeration("Angka", 4, "unsigned", [["SATU", 1], ["TIGA", 3]]); // 3 is two bits: no bits named
  const negatif = enumeration("Neg", 4, "signed", [["MINUS", -1], ["NOL", 0]]);
  const kecil = enumeration("U", 1, "unsigned", [["U1", 1], ["U200", 200]]);
  for (const [type, value, expected] of [
    [warna, 1, "HIJAU"], [warna, 3, "(HIJAU | BIRU)"], [warna, 7, "(HIJAU | BIRU | unknown: 0x4)"],
    [warna, 9, "(HIJAU | unknown: 0x8)"], [arah, 5, "(Arah::UTARA | Arah::TIMUR)"], [arah, 0, "0"],
    [arah, 16, "(unknown: 0x10)"], [angka, 2, "2"], [angka, 4, "4"], [negatif, -1, "MINUS"], [negatif, 5, "5"],
    [kecil, 200, "U200"], [kecil, 3, "3"],
  ]) {
    assert.equal(formatted(memory(8, { 0: value }), 0, type), expected, `${type.name} ${value}`);
  }
});

test("gdb's limit of 200 elements: a run counts as ten of an array's, as all it is of a string's", () => {
  const ints = (count, each) => ({ view: memory(count * 4, Object.fromEntries(Array.from({ length: count },
    (_, n) => [n * 4, each(n)]))), type: { name: `int[${count}]`, element: INT, counts: [count] } });
  const chars = (text) => ({ view: memory(text.length, {}, { 0: text }),
                             type: { name: `char[${text.length}]`, element: CHAR, counts: [text.length] } });
  const upTo = (last) => Array.from({ length: last + 1 }, (_, n) => n).join(", ");
  for (const [name, { view, type }, expected] of [
    ["a run past 200, then one more", ints(250, (n) => (n === 249 ? 1 : 0)), "{0 <repeats 249 times>, 1}"],
    ["a run to the end", ints(250, () => 0), "{0 <repeats 250 times>}"],
    ["a run that crosses 200", ints(260, (n) => (n < 195 ? n : 7)), `{${upTo(194)}, 7 <repeats 65 times>}`],
    ["more than 200", ints(250, (n) => n), `{${upTo(199)}...}`],
    ["text in one run", chars(`${"x".repeat(250)}\0`), "'x' <repeats 250 times>"],
    ["text cut at 200", chars(`q${"\0".repeat(228)}e`), "\"q\", '\\000' <repeats 228 times>..."],
  ]) {
    assert.equal(formatted(view, 0, type), expected, name);
  }
});

test("a vector whose pointers make no array of its elements is not read", () => {
  const vector = { name: "std::__2::vector<int, std::__2::allocator<int> >", size: 12, vector: INT };
  for (const [name, [begin, end, room], expected] of [
    ["empty", [0, 0, 0], "{}"],
    ["three", [0x100, 0x10c, 0x110], "{1, 2, 3}"],
    ["emptied", [0x100, 0x100, 0x110], "{}"],
    ["its end before its start", [0x10c, 0x100, 0x110], null],
    ["its end past its room", [0x100, 0x110, 0x10c], null],
    ["its room outside memory", [0x100, 0x10c, 0x2000], null],
    ["not whole elements", [0x100, 0x10e, 0x110], null],
    ["room of no whole elements", [0x100, 0x10c, 0x10e], null],
    ["elements from nowhere", [0, 0x10, 0x10], null],
  ]) {
    const view = memory(0x1000, { 0x10: begin, 0x14: end, 0x18: room, 0x100: 1, 0x104: 2, 0x108: 3 });
    assert.equal(formatted(view, 0x10, vector), expected, name);
  }
});

test("pointers named by the places they point at; char pointers with their text; references", () => {
  const STRING = { name: "std::__2::string", string: true, size: 12 };
  const view = memory(0x400, {
    0x10: 5, 0x20: 1, 0x24: 2, 0x28: 3, 0x2c: 4, 0x30: 9, 0x40: 1, 0x44: 2, 0x48: 1, 0x4c: 2, 0x50: 3, 0x54: 4,
  }, { 0x60: "Budi\0", 0x68: "ABCDE\0", 0x70: "hai\0", 0x7b: "\x03", 0x200: "lit\0" });
  const regions = [
    { name: "x", address: 0x10, type: INT }, { name: "a", address: 0x20, type: { name: "int[4]", element: INT, counts: [4] } },
    { name: "b", address: 0x30, type: INT }, { name: "t", address: 0x40, type: TITIK },
    { name: "titik", address: 0x48, type: { name: "Titik[2]", element: TITIK, counts: [2] } },
    { name: "nama", address: 0x60, type: { name: "char[8]", element: CHAR, counts: [8] } },
    { name: "kode", address: 0x68, type: { name: "char[4]", element: CHAR, counts: [4] } },
    { name: "kata", address: 0x70, type: STRING },
  ];
  const places = placesOf(regions, view);
  const DOUBLE = { name: "double", size: 8, encoding: "float" };
  for (const [type, target, expected, given = places] of [
    [INT, 0x10, "→ x"], [INT, 0x28, "→ a[2]"],
    [INT, 0x30, "→ b"], // b, which is there, not a[4], which ends there
    [INT, 0x44, "→ t.y"], [TITIK, 0x40, "→ t"], [INT, 0x40, "→ t.x"], [INT, 0x50, "→ titik[1].x"],
    [TITIK, 0x58, "→ titik[2]"], [{ name: "void" }, 0x40, "→ t"], [{ ...INT, name: "const int" }, 0x10, "→ x"],
    [INT, 0x12, "→ ? 0x00000012"], [DOUBLE, 0x10, "→ ? 0x00000010"], [INT, 0, "nullptr"],
    [INT, 0x10, "→ ? 0x00000010", null],
    [CHAR, 0x62, '→ nama[2] "di"'], [CHAR, 0x68, '→ kode[0] "ABCD"'], [CHAR, 0x71, '→ kata[1] "ai"'],
    [CHAR, 0x73, '→ kata[3] ""'], [CHAR, 0x200, '→ "lit"'], [CHAR, 0x200, '→ "lit"', null],
    [CHAR, 0x10000, "→ ? 0x00010000"],
  ]) {
    const slot = memory(0x400, { 0x300: target });
    new Uint8Array(slot.buffer).set(new Uint8Array(view.buffer, 0, 0x300));
    assert.equal(formatted(slot, 0x300, pointer(type), given), expected, `${type.name} * at ${hex(target)}`);
  }
  const slots = memory(0x400, { 0x300: 0x28, 0x304: 0x10, 0x308: 0 });
  new Uint8Array(slots.buffer).set(new Uint8Array(view.buffer, 0, 0x300));
  const slotsPlaces = placesOf(regions, slots);
  assert.deepEqual([formatted(slots, 0x300, reference(INT), slotsPlaces), refersTo(slots, 0x300, reference(INT), slotsPlaces),
                    refersTo(slots, 0x300, reference(INT)), refersTo(slots, 0x300, INT, slotsPlaces),
                    formatted(slots, 0x304, { name: "int *[2]", element: pointer(INT), counts: [2] }, slotsPlaces),
                    slotsPlaces.name(0x2c, INT), slotsPlaces.name(0x30, { ...INT, name: "long" }), slotsPlaces.name(0x14, INT)],
                   ["3", "a[2]", "? 0x00000028", null, "{→ x, nullptr}", "a[3]", "b", null]);
});

// A heap laid out as wasi-libc's dlmalloc lays it out from __heap_base =
// 0x400: each chunk's size (a multiple of 16) in the word before its
// block, with bit 0 where the chunk before is in use, bit 1 where it is.
const HEAP = 0x400;
const heap = (words, bytes = {}) => memory(0x1000, words, bytes);
const STRING = { name: "std::__2::string", string: true, size: 12 };
const CHUNKS = {
  0x40c: 16 | 3, 0x410: 7, 0x414: 8, 0x418: 9, // new int[3]: room for 3
  0x41c: 32 | 3, 0x420: 2, // new std::string[2], with its count before "a" and "b"
  0x43c: 16 | 3, 0x440: 1, 0x444: 0x450, // a list's two nodes, the second pointing at the first
  0x44c: 16 | 3, 0x450: 2, 0x454: 0x440,
  0x45c: 16 | 1, 0x468: 16, // a free chunk, its size after it as well
  0x46c: 32 | 2, 0x470: 4, 0x474: 5, 0x478: 6, // the elements of a vector
  0x48c: 0xb30 | 1, // the top, free, to the end
  // the stack's places: pointers at three blocks, a vector
  0x100: 0x410, 0x104: 0x424, 0x108: 0x440, 0x10c: 0x470, 0x110: 0x47c, 0x114: 0x47c,
};
const TEXTS = { 0x424: "a", 0x42f: "\x01", 0x430: "b", 0x43b: "\x01" };
const REGIONS = [
  { name: "baru", address: 0x100, type: pointer(INT) }, { name: "ps", address: 0x104, type: pointer(STRING) },
  { name: "kepala", address: 0x108, type: pointer(SIMPUL) },
  { name: "angka", address: 0x10c, type: { name: "std::__2::vector<int>", size: 12, vector: INT } },
];

test("blocks from new, as the C library's headers tell them, and the types their pointers give them", () => {
  for (const [name, type, target, expected, words = {}, heapBase = HEAP] of [
    ["at a block of room for three", INT, 0x410, "→ new int[≤3] {7, 8, 9}"],
    ["into it", INT, 0x414, "→ (new int[≤3])[1]"],
    ["past it", INT, 0x41c, "→ (new int[≤3])[3]"],
    ["into an int", INT, 0x412, "→ ? 0x00000412"],
    ["at an array that keeps its count", STRING, 0x424, '→ new std::string[2] {"a", "b"}'],
    ["into it", STRING, 0x430, "→ (new std::string[2])[1]"],
    ["at a list's nodes, which point back", SIMPUL, 0x440,
     "→ new Simpul {isi = 1, berikut = → new Simpul {isi = 2, berikut = → new Simpul {...}}}"],
    ["at a node's field, by the type that the node's pointer tells", INT, 0x440, "→ (new Simpul).isi"],
    ["at the next node's, which that node's pointer tells", INT, 0x450, "→ (new Simpul).isi"],
    ["into a vector's elements", INT, 0x474, "→ angka[1]"],
    ["into a free chunk", INT, 0x460, "→ ? 0x00000460"],
    ["into the top", INT, 0x500, "→ ? 0x00000500"],
    ["with a header the walk stops at", INT, 0x410, "→ ? 0x00000410", { 0x40c: 24 | 3 }],
    ["past headers that disagree", STRING, 0x424, "→ ? 0x00000424", { 0x41c: 32 | 2 }], // the one before is in use
    ["with no heap known", INT, 0x410, "→ ? 0x00000410", {}, null],
  ]) {
    const view = heap({ ...CHUNKS, ...words, 0x300: target }, TEXTS);
    const places = placesOf(REGIONS, view, { heap: heapBase });
    assert.equal(formatted(view, 0x300, pointer(type), places), expected, `${type.name} *: ${name}`);
  }
  const vector = { name: "std::__2::vector<int>", size: 12, vector: INT };
  const view = heap({ ...CHUNKS, 0x200: 0x474, 0x204: 0x47c, 0x208: 0x47c }, TEXTS);
  assert.deepEqual([formatted(view, 0x10c, vector, placesOf(REGIONS, view, { heap: HEAP })),
                    formatted(view, 0x200, vector, placesOf(REGIONS, view, { heap: HEAP })),
                    formatted(view, 0x200, vector)], ["{4, 5, 6}", null, "{5, 6}"]); // not at a block's start: not read
});

test("at most ten blocks show their values within one value", () => {
  // twelve nodes, each pointing at the next
  const words = { 0x300: 0x410 };
  for (let n = 0; n < 12; n += 1) Object.assign(words, { [0x40c + 16 * n]: 16 | 3, [0x410 + 16 * n]: n + 1,
                                                          [0x414 + 16 * n]: n < 11 ? 0x420 + 16 * n : 0 });
  words[0x40c + 16 * 12] = 0xb00 | 1;
  const view = heap(words);
  assert.equal(formatted(view, 0x300, pointer(SIMPUL), placesOf([], view, { heap: HEAP })),
               "→ new Simpul {isi = 1, berikut = → new Simpul {isi = 2, berikut = → new Simpul {isi = 3, berikut = " +
               "→ new Simpul {isi = 4, berikut = → new Simpul {isi = 5, berikut = → new Simpul {isi = 6, berikut = " +
               "→ new Simpul {isi = 7, berikut = → new Simpul {isi = 8, berikut = → new Simpul {isi = 9, berikut = " +
               "→ new Simpul {isi = 10, berikut = → new Simpul {...}}}}}}}}}}}");
});
