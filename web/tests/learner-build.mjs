// Builds small programs under node as the page builds a learner's changed
// program, with @yowasp/clang (the compiler the page carries): compiled to
// assembly, the step calls put in (step-calls.js), assembled and linked
// with the page's flags, and main's stepping table read from the module
// (dwarf.js), with where the C library keeps stdout's buffer
// (stdout-layout.mjs, on its check program built the same way).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runClang } from "@yowasp/clang";
import { readMain } from "../page/stepping/dwarf.js";
import { instrument, mainTable } from "../page/stepping/step-calls.js";
import { findLayout } from "../tools/stdout-layout.mjs";

const COMPILE = ["-O0", "-g", "-fno-exceptions", "-std=c++17"];
const LINK = ["-Wl,--stack-first", "-Wl,-z,stack-size=1048576", "-Wl,--max-memory=67108864", "-Wl,--export=stdout"];

// The compiler's messages go to our standard error.
const quiet = { stdout: null, stderr: (bytes) => bytes && process.stderr.write(bytes) };

// { wasm, table } of each of sources (name: C++ text), in one run of the
// compiler for all of them.
export async function buildPrograms(sources) {
  const names = Object.keys(sources);
  const files = Object.fromEntries(names.map((name) => [`${name}.cpp`, sources[name]]));
  await runClang(null, {}, { fetchProgress: () => {} }); // loaded once, quietly
  const assembled = await runClang(["clang++", ...COMPILE, "-S", ...names.map((name) => `${name}.cpp`)], files, quiet);
  const hooks = {};
  const stepped = {};
  for (const name of names) {
    let instrumented;
    try {
      instrumented = instrument(assembled[`${name}.s`]); // text, as the compiler gives it
    } catch (error) {
      error.message = `${name}: ${error.message}`;
      throw error;
    }
    const { text, lines, frame } = instrumented;
    hooks[name] = { source: "main.cpp", lines, frame };
    stepped[`${name}.step.s`] = text;
  }
  const objects = await runClang(["clang++", "-c", ...Object.keys(stepped)], stepped, quiet);
  const built = {};
  for (const name of names) {
    const object = `${name}.step.o`;
    const { "main.wasm": wasm } = await runClang(["clang++", ...LINK, object, "-o", "main.wasm"],
                                                 { [object]: objects[object] }, quiet);
    built[name] = { wasm, table: mainTable(readMain(wasm), hooks[name]) };
  }
  const stdout = await stdoutLayout();
  for (const name of names) built[name].table.stdout = stdout;
  return built;
}

// { base, end } in stdout's FILE, of the C library these programs get
async function stdoutLayout() {
  const source = readFileSync(new URL("../tools/stdout-check.cpp", import.meta.url));
  const { "check.wasm": wasm } = await runClang(
    ["clang++", ...COMPILE, ...LINK, "check.cpp", "-o", "check.wasm"], { "check.cpp": source }, quiet);
  const folder = mkdtempSync(join(tmpdir(), "deret-layout-"));
  try {
    writeFileSync(join(folder, "check.wasm"), wasm);
    return await findLayout(join(folder, "check.wasm"));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
