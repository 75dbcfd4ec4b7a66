// web/page/dwarf.js against llvm-dwarfdump-14: what it reads of main from
// a module's bytes must be what step-calls.js's readText() reads from
// dwarfdump's text of the same module, on the build's module with its
// DWARF (DERET_DEBUG_MODULE, deret.debug.wasm), on src/main.cpp compiled
// and linked here by LLVM 21 (@yowasp/clang, as the page would), and on
// the small modules of dwarf-modules/.  It also prints how long each read
// took.
//
//     DERET_DEBUG_MODULE=build/web/deret.debug.wasm node --test dwarf-reference.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { runClang } from "@yowasp/clang";
import { readMain } from "../page/stepping/dwarf.js";
import { dumpedMain } from "./dwarfdump.mjs";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));

// readMain() on the bytes, with how long it took; or what it threw.
function read(bytes, name) {
  const start = performance.now();
  const main = readMain(bytes);
  const ms = performance.now() - start;
  console.log(`${name}: ${bytes.length} bytes read in ${ms.toFixed(1)} ms`);
  return main;
}

// The file compared both ways; a module neither can read, by what each says.
function compare(file, name) {
  const bytes = new Uint8Array(readFileSync(file));
  let fromText;
  try {
    fromText = dumpedMain(file);
  } catch (error) {
    if (error.name !== "StepsError") throw error;
    assert.throws(() => read(bytes, name), { name: "StepsError", message: error.message }, name);
    return;
  }
  assert.deepEqual(read(bytes, name), fromText, name);
}

test("the build's module, LLVM 14", { timeout: 120_000, skip: !process.env.DERET_DEBUG_MODULE }, () => {
  compare(process.env.DERET_DEBUG_MODULE, "deret.debug.wasm");
});

test("src/main.cpp built by LLVM 21", { timeout: 240_000 }, async () => {
  const quiet = { stdout: null, stderr: (bytes) => bytes && process.stderr.write(bytes), fetchProgress: () => {} };
  const source = readFileSync(here("../../src/main.cpp"));
  const compiled = await runClang(["clang++", "-O0", "-g", "-fno-exceptions", "-std=c++17", "-c", "main.cpp", "-o", "main.o"],
                                  { "main.cpp": source }, quiet);
  const linked = await runClang(["clang++", "main.o", "-o", "main.wasm"], { "main.o": compiled["main.o"] }, quiet);
  const folder = mkdtempSync(join(tmpdir(), "deret-dwarf-"));
  try {
    const file = join(folder, "main.wasm");
    writeFileSync(file, linked["main.wasm"]);
    compare(file, "main.cpp by LLVM 21");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test("the small modules", { timeout: 60_000 }, () => {
  for (const name of ["small-llvm14.wasm", "small-llvm14-dwarf5.wasm", "small-llvm21.wasm", "types-llvm14-dwarf5.wasm",
                      "pointer-llvm14.wasm"]) {
    compare(here(`dwarf-modules/${name}`), name);
  }
});
