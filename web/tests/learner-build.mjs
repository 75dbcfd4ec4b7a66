// Builds small programs under node as the page builds a learner's changed
// program, with @yowasp/clang (the compiler the page carries) and the
// page's own pipeline (compile-program.js: its flags, the step calls put
// in, main's stepping table read from the module), with where the C
// library keeps stdout's buffer (stdout-layout.mjs, on its check program
// built with the same flags).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runClang } from "@yowasp/clang";
import { COMPILE, LINK, compileProgram } from "../page/workers/compile-program.js";
import { findLayout } from "../tools/stdout-layout.mjs";

// The compiler's messages go to our standard error.
const quiet = { stdout: null, stderr: (bytes) => bytes && process.stderr.write(bytes) };

// { wasm, table } of each of sources (name: C++ text).
export async function buildPrograms(sources) {
  await runClang(null, {}, { fetchProgress: () => {} }); // loaded once, quietly
  const stdout = await stdoutLayout();
  const built = {};
  for (const [name, source] of Object.entries(sources)) {
    const { wasm, table, tableError, log } = await compileProgram(runClang, source, { stdout });
    if (!wasm || !table) throw new Error(`${name}: ${tableError ?? log}`);
    built[name] = { wasm, table };
  }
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
