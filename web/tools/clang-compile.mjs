// Compiles a C++ file to a wasm32-wasi command module with the Clang and LLD
// of @yowasp/clang (themselves WebAssembly), runs it under node's WASI, and
// times each phase: what compiling the learner's program in the page would
// cost, measured where nothing else is in the way.
//
//     node --no-warnings clang-compile.mjs [--pch] [--keep OUT.wasm] MAIN.cpp [INPUT]
//
// The flags are those a learner's program gets: -O0 -g (so that stepping can
// read its lines and variables), -fno-exceptions (the package's libc++ is
// built without them), and a link with the stack first (an overflow traps
// instead of writing over the data) and a bound on memory.  With --pch, a
// precompiled header of <iostream> and <string> is built first, with the
// same compiler and flags, and the compile uses it.  INPUT is what the
// program reads on standard input (a file; nothing by default).
import { readFile, writeFile } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { WASI } from "node:wasi";
import { openSync, closeSync } from "node:fs";
import { runClang } from "@yowasp/clang";

const { argv, exit } = process;
const given = argv.slice(2);
const pch = given[0] === "--pch" && Boolean(given.shift());
const keep = given[0] === "--keep" ? given.splice(0, 2)[1] : null;
const [source, input] = given;
if (!source) {
  console.error("usage: node --no-warnings clang-compile.mjs [--pch] [--keep OUT.wasm] MAIN.cpp [INPUT]");
  exit(2);
}

const COMPILE = ["-O0", "-g", "-fno-exceptions", "-std=c++17"];
// 16 MiB of memory at most; 64 KiB pages
const LINK = ["-Wl,--stack-first", "-Wl,-z,stack-size=1048576", "-Wl,--max-memory=16777216"];
const HEADER = "#include <iostream>\n#include <string>\n";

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
const files = { "main.cpp": await readFile(source) };
let header = null;
if (pch) {
  const built = await timed("pch", () => runClang(
    ["clang++", ...COMPILE, "-x", "c++-header", "pch.h", "-o", "pch.h.pch"],
    { "pch.h": HEADER }, quiet));
  header = built["pch.h.pch"];
  // The header stays beside it: the compiler checks that it has not changed.
  Object.assign(files, { "pch.h": HEADER, "pch.h.pch": header });
}
const use = pch ? ["-include-pch", "pch.h.pch"] : [];
const compiled = await timed("compile", () => runClang(["clang++", ...COMPILE, ...use, "-c", "main.cpp", "-o", "main.o"], files, quiet));
// Once more, as a learner's second press of "Compile and run" would
await timed("compile again", () => runClang(["clang++", ...COMPILE, ...use, "-c", "main.cpp", "-o", "main.o"], files, quiet));
const linked = await timed("link", () => runClang(["clang++", ...LINK, "main.o", "-o", "main.wasm"], { "main.o": compiled["main.o"] }, quiet));
const wasm = linked["main.wasm"];
if (keep) await writeFile(keep, wasm);

// The program under node's WASI: standard streams, the clock and random
// numbers, nothing else (no folder is preopened).
const stdin = openSync(input ?? "/dev/null", "r");
const wasi = new WASI({ version: "preview1", args: ["main"], env: {}, stdin, returnOnExit: true });
const status = await timed("run", async () => {
  const module = await WebAssembly.compile(wasm);
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  return wasi.start(instance);
});
closeSync(stdin);
const size = (bytes) => `${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} after gzip`;
console.error(JSON.stringify({
  ms: times,
  object: size(compiled["main.o"]),
  module: size(wasm),
  ...(header ? { header: size(header) } : {}),
  status,
}));
exit(status);
