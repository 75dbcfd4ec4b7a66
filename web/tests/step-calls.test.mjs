// Stepping's calls put into main's assembly and their table read from
// llvm-dwarfdump's text (web/page/step-calls.js), on what LLVM 14 (Debian's,
// the build's) and LLVM 21 (the compiler the page can run) give for
// src/main.cpp: clang-output/ holds cuts of clang -S output of each, and of
// llvm-dwarfdump-14's `--name=main --show-children`, `--debug-line` and of
// the entry of the type of main's variables, of the module each linked,
// with the calls in; and the same of types.cpp, built by LLVM 14, for the
// types a variable may have.
//
//     node --test step-calls.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { instrument, missingTypes, table } from "../page/stepping/step-calls.js";

const fixture = (name) => readFileSync(new URL(`clang-output/${name}`, import.meta.url), "utf8");

const INT = { name: "int", size: 4, encoding: "signed" };
const LINES = [18, 19, 21, 22, 23, 26, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 38, 47, 48, 49, 50];

test("a call at each statement row after the prologue, inside a loop that the row begins", () => {
  for (const [llvm, frame] of [["llvm14", 2], ["llvm21", 0]]) {
    assert.deepEqual(instrument(fixture(`${llvm}.s`)),
                     { text: fixture(`${llvm}.step.s`), lines: [18, 28, 29], frame, functions: [] }, llvm);
  }
});

test("a type for the C library's functions that LLVM 14 calls undeclared, once each, and none for others", () => {
  const asm = fixture("llvm14.s");
  const calling = (...names) =>
    asm.replace("\tcall\t_ZNSt3", names.map((name) => `\tcall\t${name}\n`).join("") + "\tcall\t_ZNSt3");
  const declarations = (text) => text.match(/^\t\.functype\t(?!_ZNSt3|__original_main|__deret_step).*$/gm) ?? [];
  for (const [name, text, expected] of [
    ["none called", asm, []],
    ["memmove and memset", calling("memmove", "memset", "memmove"),
     ["\t.functype\tmemmove (i32, i32, i32) -> (i32)", "\t.functype\tmemset (i32, i32, i32) -> (i32)"]],
    ["memcpy, declared already", calling("memcpy").replace("\t.functype\t__original_main",
      "\t.functype\tmemcpy (i32, i32, i32) -> (i32)\n\t.functype\t__original_main"),
     // where it was, and among the types put before it, as every declared function; not a third time
     ["\t.functype\tmemcpy (i32, i32, i32) -> (i32)", "\t.functype\tmemcpy (i32, i32, i32) -> (i32)"]],
    ["a function of another name", calling("memmover"), []],
  ]) {
    assert.deepEqual(declarations(instrument(text).text), expected, name);
  }
});

test("the table: each call's line and address, main's frame and its variables' offsets and scopes", () => {
  const llvm14 = {
    source: "main.cpp",
    steps: [[18, 0x56], [19, 0x6b], [21, 0x80], [22, 0xb9], [23, 0xf2], [26, 0x12b], [28, 0x140], [29, 0x17a],
            [30, 0x19d], [31, 0x1c3], [32, 0x1e6], [33, 0x21a], [35, 0x23f], [36, 0x254], [37, 0x269], [38, 0x2a2],
            [39, 0x2e5], [40, 0x30b], [41, 0x343], [38, 0x366], [47, 0x38d], [48, 0x3d9], [49, 0x3f4], [50, 0x40f]],
    variables: [{ name: "step", offset: 24, line: 18, scope: [0x2d, 0x434], type: INT },
                { name: "total", offset: 20, line: 19, scope: [0x2d, 0x434], type: INT },
                { name: "done", offset: 16, line: 26, scope: [0x2d, 0x434], type: INT },
                { name: "index", offset: 12, line: 38, scope: [0x2a2, 0x38d], type: INT }],
  };
  const llvm21 = {
    source: "main.cpp",
    steps: [[18, 0x7c], [19, 0x8d], [21, 0x9e], [22, 0xc7], [23, 0xf0], [26, 0x119], [28, 0x12a], [29, 0x158],
            [30, 0x16f], [31, 0x189], [32, 0x1a0], [33, 0x1b8], [35, 0x1d5], [36, 0x1e6], [37, 0x1f7], [38, 0x220],
            [39, 0x243], [40, 0x25d], [41, 0x289], [38, 0x2a0], [47, 0x2bb], [48, 0x2e3], [49, 0x2fa], [50, 0x311]],
    variables: [{ name: "step", offset: 24, line: 18, scope: [0x5f, 0x32e], type: INT },
                { name: "total", offset: 20, line: 19, scope: [0x5f, 0x32e], type: INT },
                { name: "done", offset: 16, line: 26, scope: [0x5f, 0x32e], type: INT },
                { name: "index", offset: 12, line: 38, scope: [0x220, 0x2bb], type: INT }],
  };
  // From LLVM 17 on, dwarfdump prints an op index between a row's
  // discriminator and its flags.
  const withOpIndex = (text) => text.replace(/^(0x[0-9a-f]{16}(?: +\d+){5})/gm, "$1       0");
  for (const [name, llvm, frame, expected, edit] of [
    ["LLVM 14", "llvm14", 2, llvm14, (text) => text],
    ["LLVM 21", "llvm21", 0, llvm21, (text) => text],
    ["LLVM 21, rows with an op index", "llvm21", 0, llvm21, withOpIndex],
  ]) {
    const hooks = { source: "main.cpp", frame, lines: LINES };
    assert.deepEqual(table(fixture(`${llvm}.info.txt`), edit(fixture(`${llvm}.line.txt`)), hooks,
                           fixture(`${llvm}.types.txt`)), expected, name);
  }
});

test("what stops the build: no frame, no statement, rows that are not the calls, a variable it cannot read", () => {
  const asm = fixture("llvm14.s");
  for (const [name, edit, message] of [
    ["no frame base", () => asm.replace("\ti32.sub \n", ""), "no frame base in the prologue of __original_main"],
    ["no prologue's end", () => asm.replace(" prologue_end", ""), "no statement found in __original_main"],
    ["no main", () => asm.replaceAll("__original_main:", "_Z4mainv:"), "no statement found in __original_main"],
  ]) {
    assert.throws(() => instrument(edit()), { name: "StepsError", message }, name);
  }

  const info = fixture("llvm14.info.txt");
  const lines = fixture("llvm14.line.txt");
  const types = fixture("llvm14.types.txt");
  const hooks = { source: "main.cpp", frame: 2, lines: LINES };
  for (const [name, args, message] of [
    ["no main", ["", lines, hooks, types], "no DWARF for main"],
    ["another frame local", [info, lines, { ...hooks, frame: 3 }, types],
     "main's frame base is DW_OP_WASM_location 0x0 0x2, DW_OP_stack_value, the calls pass local 3"],
    ["a row that is no statement",
     [info, lines.replace(/^(0x0000000000000343 .*?) is_stmt$/m, "$1"), hooks, types],
     "the statement rows of main (18, 19, 21, 22, 23, 26, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 38, 47, 48, " +
     "49, 50) are not the calls' (18, 19, 21, 22, 23, 26, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 38, 47, " +
     "48, 49, 50)"],
    ["a call too many", [info, lines, { ...hooks, lines: [...LINES, 50] }, types],
     "the statement rows of main (18, 19, 21, 22, 23, 26, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 38, 47, " +
     "48, 49, 50) are not the calls' (18, 19, 21, 22, 23, 26, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 38, " +
     "47, 48, 49, 50, 50)"],
    ["a variable outside the frame", [info.replace("DW_OP_fbreg +12", "DW_OP_addr 0x400"), lines, hooks, types],
     '"index": only variables in main\'s frame are read'],
    ["a type not dumped", [info, lines, hooks], "no entry for the type int, at 0x000034f3"],
  ]) {
    assert.throws(() => table(...args), { name: "StepsError", message }, name);
  }
});

test("each variable's type: a base type's size and encoding, an array's element and counts, std::string", () => {
  const info = fixture("types.info.txt");
  const types = fixture("types.types.txt");
  const { variables } = table(info, "", { source: "types.cpp", frame: 2, lines: [] }, types);
  const int = { name: "int", size: 4, encoding: "signed" };
  const double = { name: "double", size: 8, encoding: "float" };
  assert.deepEqual(variables.map(({ name, type }) => [name, type]), [
    ["i", int],
    ["l", { name: "long", size: 4, encoding: "signed" }],
    ["ll", { name: "long long", size: 8, encoding: "signed" }],
    ["u", { name: "unsigned int", size: 4, encoding: "unsigned" }],
    ["s", { name: "short", size: 2, encoding: "signed" }],
    ["c", { name: "char", size: 1, encoding: "signed_char" }],
    ["b", { name: "bool", size: 1, encoding: "boolean" }],
    ["f", { name: "float", size: 4, encoding: "float" }],
    ["d", double],
    ["a", { name: "int[3]", element: int, counts: [3] }],
    ["m", { name: "double[2][2]", element: double, counts: [2, 2] }],
    ["k", { name: "const int", size: 4, encoding: "signed" }],
    ["str", { name: "std::__2::string", string: true, size: 12 }],
    ["p", { name: "int *", size: 4, pointer: int }], // a pointer: what it points at
  ]);
});

test("which type entries are still to be dumped: those of main's variables, then what they are made of", () => {
  const info = fixture("types.info.txt");
  const types = fixture("types.types.txt");
  const withoutClass = types.slice(0, types.indexOf("0x000005da:"));
  for (const [name, text, missing] of [
    ["main's alone", info,
     [0x34ea, 0x38b6, 0x37b3, 0x37e2, 0x3796, 0x34cd, 0x34e3, 0x39e4, 0x396f, 0x5c26, 0x5c32, 0x4de4, 0x34ab, 0x3e1e]],
    ["all but the class that std::string names", `${info}\n${withoutClass}`, [0x5da]],
    ["all", `${info}\n${types}`, []],
  ]) {
    assert.deepEqual(missingTypes(text), missing, name);
  }
});
