// Compiles a C++ file as the page compiles a learner's program
// (compile-program.js, its flags and its steps: to assembly, the step
// calls put in, assembled, linked, and the stepping table read), with the
// Clang and LLD of @yowasp/clang (themselves WebAssembly), runs it under
// node's WASI, and times each phase: what compiling the learner's program
// in the page costs, measured where nothing else is in the way.
//
//     node --no-warnings clang-compile.mjs [--pch] [--keep OUT.wasm] MAIN.cpp [INPUT]
//
// With --pch, the precompiled header the side file carries (<iostream>,
// compile-program.js's HEADER) is built first, with the same compiler and
// flags, and the compile uses it where the source includes it.  INPUT is
// what the program reads on standard input (a file; nothing by default).
import { readFile, writeFile } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { WASI } from "node:wasi";
import { openSync, closeSync } from "node:fs";
import { runClang } from "@yowasp/clang";
import { COMPILE, HEADER, HEADER_ONLY, compileProgram } from "../page/workers/compile-program.js";

const { argv, exit } = process;
const given = argv.slice(2);
const pch = given[0] === "--pch" && Boolean(given.shift());
const keep = given[0] === "--keep" ? given.splice(0, 2)[1] : null;
const [source, input] = given;
if (!source) {
  console.error("usage: node --no-warnings clang-compile.mjs [--pch] [--keep OUT.wasm] MAIN.cpp [INPUT]");
  exit(2);
}

const times = {};
async function timed(name, work) {
  const start = performance.now();
  try {
    return await work();
  } finally {
    times[name] = Math.round(performance.now() - start);
  }
}
// The compiler's messages go to our standard error as they come.
const quiet = { stdout: null, stderr: (bytes) => bytes && process.stderr.write(bytes) };

await timed("load", () => runClang(null, {}, { fetchProgress: () => {} }));
let header = null;
if (pch) {
  const built = await timed("pch", () => runClang(
    ["clang++", ...COMPILE, ...HEADER_ONLY, "-x", "c++-header", "pch.h", "-o", "pch.h.pch"], { "pch.h": HEADER }, quiet));
  header = built["pch.h.pch"];
}
const text = await readFile(source, "utf8");
const first = await timed("first", () => compileProgram(runClang, text, { header }));
// Once more, as a learner's second press of "Compile and run" would
const again = await timed("again", () => compileProgram(runClang, text, { header }));
if (!first.wasm) {
  process.stderr.write(first.log);
  exit(1);
}
if (keep) await writeFile(keep, first.wasm);

// The program under node's WASI: standard streams, the clock and random
// numbers, nothing else (no folder is preopened).  Its step calls go
// nowhere.
const stdin = openSync(input ?? "/dev/null", "r");
const wasi = new WASI({ version: "preview1", args: ["main"], env: {}, stdin, returnOnExit: true });
const status = await timed("run", async () => {
  const module = await WebAssembly.compile(first.wasm);
  const instance = await WebAssembly.instantiate(module, { ...wasi.getImportObject(), deret: { step: () => {} } });
  return wasi.start(instance);
});
closeSync(stdin);
const size = (bytes) => `${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} after gzip`;
console.error(JSON.stringify({
  ms: times,
  phases: { first: first.ms, again: again.ms },
  module: size(first.wasm),
  ...(header ? { header: size(header) } : {}),
  ...(first.tableError ? { tableError: first.tableError } : {}),
  status,
}));
exit(status);
