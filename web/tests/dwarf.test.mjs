// main's DWARF read from the module's bytes (web/page/dwarf.js), on small
// modules in dwarf-modules/: small.cpp, a loop in a block (whose step
// goes back further than a row's one byte can say), built by LLVM
// 14 (Debian's, the build's) in DWARF 4 and in DWARF 5, and by LLVM 21
// (@yowasp/clang's, which gives DWARF 4); types.cpp, a variable of each
// type a step can show, in DWARF 5; pointer.cpp, a pointer.  Each was
// compiled at -O0 -g in this folder and linked with no libraries; by LLVM
// 14:
//
//     clang++-14 --target=wasm32-wasi -O0 -g [-gdwarf-5] -fdebug-prefix-map=$PWD=. -c small.cpp -o small.o
//     wasm-ld-14 --no-entry --allow-undefined --export=__original_main small.o -o small-llvm14.wasm
//
// and by LLVM 21, with runClang() of @yowasp/clang:
//
//     clang++ -O0 -g -c small.cpp -o small.o
//     clang++ -nostdlib -Wl,--no-entry -Wl,--export=__original_main small.o -o small-llvm21.wasm
//
//     node --test dwarf.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { readMain } from "../page/stepping/dwarf.js";
import { mainTable } from "../page/stepping/step-calls.js";

const module = (name) => new Uint8Array(readFileSync(new URL(`dwarf-modules/${name}`, import.meta.url)));

const INT = { name: "int", size: 4, encoding: "signed" };
const row = ([address, line, isStmt, prologueEnd]) =>
  ({ address, line, isStmt: isStmt === 1, prologueEnd: prologueEnd === 1, endSequence: false });

test("main's range, frame base, variables with their scopes, and its rows of the line table", () => {
  const llvm14 = {
    low: 0x3, high: 0xc5, frameBase: "DW_OP_WASM_location 0x0 0x2, DW_OP_stack_value", frame: 2,
    variables: [{ name: "sum", offset: 8, line: 2, scope: [0x3, 0xc5], type: INT },
                { name: "i", offset: 4, line: 3, scope: [0x2f, 0xba], type: INT }],
    rows: [[0x3, 1, 1, 0], [0x24, 2, 1, 1], [0x2f, 3, 1, 0], [0x3a, 3, 0, 0], [0x45, 3, 0, 0], [0x58, 3, 0, 0],
           [0x68, 4, 1, 0], [0x6f, 4, 0, 0], [0x84, 10, 1, 0], [0x9d, 3, 1, 0], [0xb6, 3, 0, 0], [0xb8, 3, 0, 0],
           [0xba, 12, 1, 0], [0xc1, 12, 0, 0]].map(row),
  };
  const llvm21 = {
    low: 0x2, high: 0x6c, frameBase: "DW_OP_WASM_location 0x0 0x0, DW_OP_stack_value", frame: 0,
    variables: [{ name: "sum", offset: 8, line: 2, scope: [0x2, 0x6c], type: INT },
                { name: "i", offset: 4, line: 3, scope: [0x1e, 0x65], type: INT }],
    rows: [[0x2, 1, 1, 0], [0x17, 2, 1, 1], [0x1e, 3, 1, 0], [0x25, 3, 0, 0], [0x2e, 3, 0, 0], [0x31, 3, 0, 0],
           [0x37, 4, 1, 0], [0x3e, 4, 0, 0], [0x47, 10, 1, 0], [0x54, 3, 1, 0], [0x61, 3, 0, 0], [0x63, 3, 0, 0],
           [0x65, 12, 1, 0], [0x6a, 12, 0, 0]].map(row),
  };
  for (const [name, expected] of [
    ["small-llvm14.wasm", llvm14],
    ["small-llvm14-dwarf5.wasm", llvm14], // strings and addresses by index, and a line table of DWARF 5
    ["small-llvm21.wasm", llvm21],
  ]) {
    assert.deepEqual(readMain(module(name)), expected, name);
  }
});

test("the steps table from the module: main's statement rows from the end of its prologue, one a call", () => {
  const read = readMain(module("small-llvm14.wasm"));
  assert.deepEqual(mainTable(read, { source: "small.cpp", frame: 2, lines: [2, 3, 4, 10, 3, 12] }), {
    source: "small.cpp",
    steps: [[2, 0x24], [3, 0x2f], [4, 0x68], [10, 0x84], [3, 0x9d], [12, 0xba]],
    variables: read.variables,
  });
  assert.throws(() => mainTable(read, { source: "small.cpp", frame: 3, lines: [2, 3, 4, 10, 3, 12] }), {
    name: "StepsError",
    message: "main's frame base is DW_OP_WASM_location 0x0 0x2, DW_OP_stack_value, the calls pass local 3",
  });
});

test("each variable's type: a base type's size and encoding, an array's element and counts, std::string", () => {
  const double = { name: "double", size: 8, encoding: "float" };
  const { variables } = readMain(module("types-llvm14-dwarf5.wasm"));
  assert.deepEqual(variables.map(({ name, offset, type }) => [name, offset, type]), [
    ["i", 104, INT],
    ["l", 100, { name: "long", size: 4, encoding: "signed" }],
    ["ll", 88, { name: "long long", size: 8, encoding: "signed" }],
    ["u", 84, { name: "unsigned int", size: 4, encoding: "unsigned" }],
    ["s", 82, { name: "short", size: 2, encoding: "signed" }],
    ["c", 81, { name: "char", size: 1, encoding: "signed_char" }],
    ["b", 80, { name: "bool", size: 1, encoding: "boolean" }],
    ["f", 76, { name: "float", size: 4, encoding: "float" }],
    ["d", 64, double],
    ["a", 52, { name: "int[3]", element: INT, counts: [3] }],
    ["m", 16, { name: "double[2][2]", element: double, counts: [2, 2] }],
    ["k", 12, { name: "const int", size: 4, encoding: "signed" }],
    ["str", 0, { name: "std::__2::string", string: true, size: 12 }],
  ]);
});

// The module with the first run of bytes `from` (ASCII, or bytes) after
// the text `after` made `to`.
function edited(name, after, from, to) {
  const bytes = module(name);
  const text = new TextDecoder("latin1").decode(bytes);
  const find = typeof from === "string" ? from : String.fromCharCode(...from);
  const at = text.indexOf(find, text.indexOf(after) + after.length);
  assert.ok(text.indexOf(after) >= 0 && at >= 0, `${name}: no ${JSON.stringify(find)} after ${after}`);
  bytes.set(typeof to === "string" ? new TextEncoder().encode(to) : to, at);
  return bytes;
}

test("what it does not read: no module, no DWARF, no main, an unknown form or version", () => {
  const small = module("small-llvm14.wasm");
  for (const [name, bytes, message] of [
    ["not a module", new TextEncoder().encode("int main() {}\n"), "not a WebAssembly module"],
    ["a module cut short", small.subarray(0, 600), "module ends inside a value"],
    ["no DWARF", edited("small-llvm14.wasm", "", ".debug_info", ".debug_xnfo"), "no DWARF in the module"],
    ["no main", edited("small-llvm14.wasm", ".debug_str", "\0main\0", "\0mbin\0"), "no DWARF for main"],
    // DW_AT_name's form, strp, made 0x02, which no DWARF has
    ["an unknown form", edited("small-llvm14.wasm", ".debug_abbrev", [0x03, 0x0e], [0x03, 0x02]),
     "an attribute of form 0x2, which is not read"],
    ["DWARF 3", edited("small-llvm14.wasm", ".debug_info", [0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04],
                       [0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04]), "a unit of DWARF 3, which is not read"],
  ]) {
    assert.throws(() => readMain(bytes), { name: "StepsError", message }, name);
  }
});

test("a pointer's type is described with the type it points at", () => {
  const int = { name: "int", size: 4, encoding: "signed" };
  assert.deepEqual(readMain(module("pointer-llvm14.wasm")).variables, [
    { name: "i", offset: 8, line: 2, scope: [2, 86], type: int },
    { name: "p", offset: 4, line: 3, scope: [2, 86], type: { name: "int *", size: 4, pointer: int } },
  ]);
});
