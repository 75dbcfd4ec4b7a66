// The changes a first course asks of deret's main.cpp, each a whole
// main.cpp in learner-changes/, compiled as the page compiles them
// (compile-program.js, with the precompiled header and sysroot.json from
// the build's side file) by @yowasp/clang under node, and run under node's
// WASI with the input beside them (NAME.in, or none): what they write must
// be NAME.out, byte for byte, as g++ built them natively.  A change that
// does not compile must say why, where.
//
//     DERET_COMPILER=build/web/compiler.json node --no-warnings --test learner-changes.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import { runClang } from "@yowasp/clang";
import { compileProgram } from "../page/workers/compile-program.js";
import { callHooks } from "../page/stepping/call-stepper.js";
import { unpackStyle } from "../tools/pack-compiler.mjs";

const here = join(dirname(fileURLToPath(import.meta.url)), "learner-changes");
const RUN_MS = 30_000; // for one program; a hang fails

// steps: the table is made (main steppable); a variable's type where the
// change gives it another; diagnostics as clang gives them.
const CASES = [
  { name: "loop-bounds", steps: true },
  { name: "false-at-start", steps: true },
  { name: "while-loop", steps: true },
  { name: "bound-from-cin", steps: true },
  { name: "double", steps: true, type: ["total", { size: 8, encoding: "float" }] },
  { name: "long-long", steps: true, type: ["step", { size: 8, encoding: "signed" }] },
  { name: "own-function", steps: true },
  { name: "string-name", steps: true, type: ["name", { string: true }] },
  { name: "main-arguments", steps: false },
  {
    name: "warning", steps: true, diagnostics: [
      { line: 36, column: 11, severity: "warning", text: "equality comparison result unused [-Wunused-comparison]" },
    ],
  },
  // the header the page precompiles is no #include of the learner's
  {
    name: "missing-include", diagnostics: [
      { line: 5, column: 5, severity: "error", text: "use of undeclared identifier 'std'" },
      { line: 5, column: 76, severity: "error", text: "use of undeclared identifier 'std'" },
    ],
  },
  {
    name: "compile-error", diagnostics: [
      { line: 31, column: 15, severity: "error", text: "expected ';' after expression" },
      { line: 39, column: 9, severity: "error", text: "use of undeclared identifier 'totl'; did you mean 'total'?" },
    ],
  },
];

// The module run in a thread of its own, which a hang cannot hold: its
// status, what it wrote, and the calls of deret.step it made.
const RUNNER = `
const { workerData: { wasm, input, output } } = require("node:worker_threads");
const { parentPort } = require("node:worker_threads");
const { openSync, closeSync, readFileSync } = require("node:fs");
const { WASI } = require("node:wasi");
const stdin = openSync(input, "r");
const stdout = openSync(output, "w");
const calls = [];
const wasi = new WASI({ version: "preview1", args: ["main"], env: {}, stdin, stdout, returnOnExit: true });
const module = new WebAssembly.Module(wasm);
const hooks = ${JSON.stringify(Object.keys(callHooks(() => null)))}; // a function of the program's own: nothing to do
const leave = (value) => value;
const imports = { ...wasi.getImportObject(), deret: { step: (k) => { calls.push(k); },
  ...Object.fromEntries(hooks.map((name) => [name, name.startsWith("leave") ? leave : () => {}])) } };
const status = wasi.start(new WebAssembly.Instance(module, imports));
closeSync(stdin);
closeSync(stdout);
parentPort.postMessage({ status, calls, written: readFileSync(output) });
`;
function run(wasm, input, folder) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(RUNNER, { eval: true, workerData: { wasm, input, output: join(folder, "stdout") } });
    const timer = setTimeout(() => {
      worker.terminate();
      reject(new Error(`the program ran longer than ${RUN_MS} ms`));
    }, RUN_MS);
    worker.once("message", (result) => {
      clearTimeout(timer);
      worker.terminate();
      resolve(result);
    });
    worker.once("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
}

// The header and the C library's layout, from the side file the build made.
function fromSideFile() {
  const described = process.env.DERET_COMPILER;
  assert.ok(described, "DERET_COMPILER names the build's compiler.json");
  const { file, sha256 } = JSON.parse(readFileSync(described, "utf8"));
  const side = unpackStyle(readFileSync(join(dirname(described), file), "utf8"));
  assert.equal(side.sha256, sha256, "the side file's hash is the one the page is built with");
  const files = new Map(side.files);
  return { header: files.get("pch.h.pch"), stdout: JSON.parse(Buffer.from(files.get("sysroot.json"))).stdout };
}

test("a first course's changes to main.cpp compile, run and step as natively built", { timeout: 600_000 }, async (t) => {
  const { header, stdout } = fromSideFile();
  await runClang(null, {}, { fetchProgress: () => {} });
  const folder = mkdtempSync(join(tmpdir(), "deret-learner-"));
  const times = {};
  try {
    for (const { name, steps, type, diagnostics = [] } of CASES) {
      await t.test(name, async () => {
        const source = readFileSync(join(here, `${name}.cpp`), "utf8");
        const start = performance.now();
        const done = await compileProgram(runClang, source, { header, stdout });
        times[name] = { all: Math.round(performance.now() - start), ...done.ms };
        assert.deepEqual(done.diagnostics, diagnostics, done.log);
        if (!existsSync(join(here, `${name}.out`))) {
          assert.equal(done.wasm, undefined, "a change that does not compile gives no module");
          return;
        }
        assert.ok(done.wasm, done.log);
        if (steps) {
          assert.ok(done.table, done.tableError);
          assert.deepEqual(done.table.stdout, stdout);
          if (type) {
            const [variable, expected] = type;
            const found = done.table.variables.find((each) => each.name === variable);
            assert.ok(found, `${variable} among main's variables`);
            for (const [key, value] of Object.entries(expected)) assert.equal(found.type[key], value, `${variable}: ${JSON.stringify(found.type)}`);
          }
        } else {
          assert.equal(done.table, null);
          assert.match(done.tableError, /./);
        }
        const input = existsSync(join(here, `${name}.in`)) ? join(here, `${name}.in`) : "/dev/null";
        const ran = await run(done.wasm, input, folder);
        assert.equal(ran.status, 0);
        assert.equal(Buffer.from(ran.written).toString("utf8"), readFileSync(join(here, `${name}.out`), "utf8"));
        if (steps) {
          const { low, high } = done.table.main;
          assert.equal(ran.calls[0], done.table.steps.findIndex(([, address]) => address >= low && address < high),
                       "the first step is main's first statement");
          assert.ok(ran.calls.every((k) => k >= 0 && k < done.table.steps.length), "every step is one of the table's");
        } else {
          assert.deepEqual(ran.calls, []);
        }
      });
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  t.diagnostic(`ms: ${JSON.stringify(times)}`);
});
