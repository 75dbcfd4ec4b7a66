// Runs deret.wasm as a command line program under node's WASI, on this
// process's own standard streams, so that the end-to-end suite can drive the
// web build's module as it drives the native program:
//
//     node --no-warnings wasi-run.mjs deret.wasm [ARGS...]
//
// --no-warnings keeps node's notice that WASI is experimental off standard
// error, which belongs to the program.  The program's exit status is this
// process's; a signal ends both alike, as nothing here handles one.
import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

// The global process, not an import of node:process: importing it reads
// every property, process.stdin among them, and opening that stream makes
// standard input non-blocking, so the program's read would not wait.
const { argv, env, exit } = process;

const [module, ...args] = argv.slice(2);
if (!module) {
  console.error("usage: node --no-warnings wasi-run.mjs deret.wasm [ARGS...]");
  exit(2);
}
const wasi = new WASI({ version: "preview1", args: [module, ...args], env, returnOnExit: true });
const { instance } = await WebAssembly.instantiate(await readFile(module), wasi.getImportObject());
exit(wasi.start(instance));
