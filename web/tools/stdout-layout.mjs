// Finds where the C library that deret.wasm is linked with keeps the
// buffer of standard output, and checks it, so that the page can show what
// std::cout holds and has not yet written (web/page/held.js):
//
//     node stdout-layout.mjs CHECK.wasm STEPS.json
//
// CHECK.wasm is stdout-check.cpp, linked as deret.wasm is: it writes
// through std::cout and, after each write, tells what it wrote since the
// last flush and how many bytes the C library says stdout holds
// (__fpending).  Two words of stdout's FILE must point at the buffer's
// start and at where its next byte goes: every pair of words in the FILE
// is tried, and the one pair must remain whose bytes are what was written,
// at every moment, with the C library's own count.  It is added to
// STEPS.json as "stdout": { base, end }, byte offsets into the FILE.  No
// such pair, or more than one, stops the build: the page would show a
// wrong buffer.
import { openSync, closeSync, readFileSync, writeFileSync } from "node:fs";
import { WASI } from "node:wasi";
import { fileURLToPath } from "node:url";
import { heldText } from "../page/stepping/held.js";

const FILE_WORDS = 64; // a FILE is smaller than this many 32-bit words

export class LayoutError extends Error {}

// The layout that CHECK.wasm's C library has, or a LayoutError saying why none.
// path: the module's file, or its bytes (named "the check program" then).
export async function findLayout(path) {
  const name = typeof path === "string" ? path : "the check program";
  const moments = []; // { written, pending, held: a function of a layout }
  const sink = openSync("/dev/null", "w"); // what the check program flushes
  try {
    const wasi = new WASI({ version: "preview1", args: ["stdout-check"], env: {}, stdout: sink, returnOnExit: true });
    let instance = null;
    const held = (written, length, pending) => {
      const { memory, stdout } = instance.exports;
      const text = new TextDecoder().decode(new Uint8Array(memory.buffer, written, length));
      const seen = new Map(); // what each pair of words held at this moment
      for (let base = 0; base < 4 * FILE_WORDS; base += 4) {
        for (let end = 0; end < 4 * FILE_WORDS; end += 4) {
          if (base !== end) seen.set(`${base} ${end}`, heldText(memory, stdout.value, { base, end }));
        }
      }
      moments.push({ text, pending, seen });
    };
    const module = await WebAssembly.compile(typeof path === "string" ? readFileSync(path) : path);
    if (!WebAssembly.Module.exports(module).some(({ name, kind }) => name === "stdout" && kind === "global")) {
      throw new LayoutError(`${name} does not export stdout: link it with --export=stdout`);
    }
    instance = await WebAssembly.instantiate(module, { ...wasi.getImportObject(), deret: { held } });
    const status = wasi.start(instance);
    if (status !== 0) throw new LayoutError(`${name} exited with status ${status}`);
  } finally {
    closeSync(sink);
  }
  if (moments.length !== 4) throw new LayoutError(`${name} told ${moments.length} moments, not 4`);
  for (const { text, pending } of moments) {
    const length = new TextEncoder().encode(text).length;
    if (pending !== length) {
      throw new LayoutError(`the C library says stdout holds ${pending} bytes where ${length} were written ` +
                            `since the last flush (${JSON.stringify(text)}): it does not buffer them as expected`);
    }
  }
  const pairs = [...moments[0].seen.keys()].filter((pair) => moments.every(({ text, seen }) => seen.get(pair) === text));
  if (pairs.length !== 1) {
    const some = pairs.slice(0, 4).join("; ") + (pairs.length > 4 ? ` and ${pairs.length - 4} more` : "");
    throw new LayoutError(pairs.length ? `more than one pair of stdout's words holds what was written: ${some}`
      : "no pair of stdout's words holds what was written: this C library keeps its buffer otherwise");
  }
  const [base, end] = pairs[0].split(" ").map(Number);
  return { base, end };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [check, steps] = process.argv.slice(2);
  if (!check || !steps) {
    console.error("usage: node stdout-layout.mjs CHECK.wasm STEPS.json");
    process.exit(2);
  }
  try {
    const table = JSON.parse(readFileSync(steps, "utf8"));
    table.stdout = await findLayout(check);
    writeFileSync(steps, JSON.stringify(table) + "\n");
  } catch (error) {
    if (!(error instanceof LayoutError)) throw error;
    console.error(`stdout-layout.mjs: where std::cout's bytes wait cannot be shown: ${error.message}`);
    process.exit(1);
  }
}
