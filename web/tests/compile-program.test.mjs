// What compile-program.js decides before and after the compiler: which
// sources it refuses, and what it reads of clang's messages.
//
//     node --test compile-program.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { parseDiagnostics, refusal } from "../page/workers/compile-program.js";

test("a source empty, too large or not UTF-8 is refused, as text or as a file's bytes", () => {
  const bytes = (text) => new TextEncoder().encode(text);
  for (const [source, expected] of [
    ["int main() {}\n", null], [bytes("int main() {}\n"), null],
    ["", "empty"], [" \n\t\n", "empty"], [new Uint8Array(), "empty"],
    ["x".repeat(65536), null], ["x".repeat(65537), "too-large"],
    ["é".repeat(32768), null], ["é".repeat(32768) + "x", "too-large"], // two bytes each in UTF-8
    [bytes("x".repeat(65537)), "too-large"],
    [Uint8Array.of(0x69, 0x6e, 0x74, 0xff), "not-utf8"], [Uint8Array.of(0xc3), "not-utf8"],
    ["// \ud800\nint main() {}\n", "not-utf8"], ["// \udc00", "not-utf8"], ["// \ud83d\ude00\nint main() {}\n", null],
  ]) {
    assert.equal(refusal(source), expected, typeof source === "string" ? JSON.stringify(source.slice(0, 20)) : `bytes ${source.length}`);
  }
});

test("clang's errors and warnings about main.cpp are read, notes left out, others kept without a line", () => {
  const log = [
    "In file included from main.cpp:1:",
    "main.cpp:3:5: warning: unused variable 'x' [-Wunused-variable]",
    "    3 |     int x;",
    "      |         ^",
    "main.cpp:7:12: error: expected ';' after return statement",
    "main.cpp:2:9: note: 'total' declared here",
    "main.cpp:1:10: fatal error: 'conio.h' file not found",
    "pch.h:2:10: error: no matching function",
    "wasm-ld: error: main.o: undefined symbol: square(int)",
    "clang++: error: linker command failed with exit code 1 (use -v to see invocation)",
    "2 errors generated.",
  ].join("\n");
  assert.deepEqual(parseDiagnostics(log), [
    { line: 3, column: 5, severity: "warning", text: "unused variable 'x' [-Wunused-variable]" },
    { line: 7, column: 12, severity: "error", text: "expected ';' after return statement" },
    { line: 1, column: 10, severity: "error", text: "'conio.h' file not found" },
    { line: null, column: null, severity: "error", text: "pch.h:2:10: no matching function" },
    { line: null, column: null, severity: "error", text: "wasm-ld: main.o: undefined symbol: square(int)" },
    { line: null, column: null, severity: "error", text: "clang++: linker command failed with exit code 1 (use -v to see invocation)" },
  ]);
});
