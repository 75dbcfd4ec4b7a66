// Gives the web build's module a call at each statement of main, and the
// build the table that says where each call is and where main keeps its
// variables, so that the module can be stepped through line by line, as a
// debugger's "next" does, from the module itself (web/page/step-calls.js
// does both, and web/page/dwarf.js reads the module; this runs the
// compiler around them):
//
//     node steps.mjs compile HOOKS.json -- CLANG ARGS... -o OBJECT -c main.cpp
//     node steps.mjs table deret.wasm HOOKS.json STEPS.json
//
// compile stands in front of the compiler (CMake's CXX_COMPILER_LAUNCHER):
// it compiles main.cpp to assembly with the same arguments, puts the calls
// in, and assembles that into OBJECT.  HOOKS.json keeps the line of each
// call and the local they pass as main's frame.
//
// table reads the linked module's DWARF (before it is optimised and its
// debug information stripped) with dwarf.js, as the page reads a module it
// compiled: main's entries, its line table, and the entries of its
// variables' types; and writes STEPS.json.
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { basename } from "node:path";
import { readMain } from "../page/stepping/dwarf.js";
import { StepsError, instrument, mainTable } from "../page/stepping/step-calls.js";

const USAGE = "usage: node steps.mjs compile HOOKS.json -- CLANG ARGS... -o OBJECT -c main.cpp\n" +
              "       node steps.mjs table deret.wasm HOOKS.json STEPS.json";

function fail(message) {
  process.stderr.write(`steps.mjs: ${message}\n`);
  process.exit(1);
}

// Runs a program, its output to ours; stops where it fails.
function run(command) {
  const result = spawnSync(command[0], command.slice(1), { stdio: "inherit" });
  if (result.error) fail(`${command[0]}: ${result.error.message}`);
  if (result.status !== 0) process.exit(result.status ?? 1);
}

function compile(hooksPath, command) {
  const output = command[command.indexOf("-o") + 1];
  const source = command[command.indexOf("-c") + 1];
  const assembly = `${output}.s`;
  const toAssembly = [...command];
  toAssembly[command.indexOf("-c")] = "-S";
  toAssembly[command.indexOf("-o") + 1] = assembly;
  run(toAssembly);
  // (the page's own program: main alone, as its module provides deret.step alone)
  const { text, lines, frame } = instrument(readFileSync(assembly, "utf8"), { functions: false });
  const stepped = `${output}.step.s`;
  writeFileSync(stepped, text);
  writeFileSync(hooksPath, JSON.stringify({ source: basename(source), frame, lines }));
  // Assembled for the same target: the warnings and the optimisation are
  // the compiler's, and -g here would describe the assembly itself.
  const target = command.slice(1).filter((arg) => arg.startsWith("--target=") || arg.startsWith("--sysroot="));
  run([command[0], ...target, "-c", stepped, "-o", output]);
}

function writeTable(module, hooksPath, out) {
  const hooks = JSON.parse(readFileSync(hooksPath, "utf8"));
  writeFileSync(out, JSON.stringify(mainTable(readMain(new Uint8Array(readFileSync(module))), hooks)));
}

const args = process.argv.slice(2);
try {
  if (args[0] === "compile" && args[2] === "--" && args.length > 3) compile(args[1], args.slice(3));
  else if (args[0] === "table" && args.length === 4) writeTable(args[1], args[2], args[3]);
  else fail(USAGE);
} catch (error) {
  if (!(error instanceof StepsError)) throw error;
  fail(args[0] === "table" ? `${args[1]}: ${error.message}` : error.message);
}
