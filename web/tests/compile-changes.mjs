// Compiles learners' changes to main.cpp under node exactly as the page
// compiles them (compile-program.js, with the header and the C library's
// layout from the build's file beside the page), and writes each module
// and its stepping table, for tests/step_trace.py to step them against gdb:
//
//     node --no-warnings compile-changes.mjs compiler.json FOLDER MAIN.cpp...
//
// FOLDER gets NAME.wasm and NAME.json for each MAIN.cpp named NAME.cpp.
import { readFileSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { runClang } from "@yowasp/clang";
import { compileProgram } from "../page/workers/compile-program.js";
import { unpackStyle } from "../tools/pack-compiler.mjs";

const [described, folder, ...sources] = process.argv.slice(2);
if (!described || !folder || !sources.length) {
  console.error("usage: node --no-warnings compile-changes.mjs compiler.json FOLDER MAIN.cpp...");
  process.exit(2);
}
const { file, sha256 } = JSON.parse(readFileSync(described, "utf8"));
const side = unpackStyle(readFileSync(join(dirname(described), file), "utf8"));
if (side.sha256 !== sha256) {
  console.error(`compile-changes.mjs: ${file} is not the file the page is built with`);
  process.exit(1);
}
const files = new Map(side.files);
const header = files.get("pch.h.pch");
const { stdout } = JSON.parse(Buffer.from(files.get("sysroot.json")));
await runClang(null, {}, { fetchProgress: () => {} });
for (const source of sources) {
  const name = basename(source, ".cpp");
  const done = await compileProgram(runClang, readFileSync(source, "utf8"), { header, stdout });
  if (!done.wasm || !done.table) {
    console.error(`compile-changes.mjs: ${source}: ${done.tableError ?? done.log}`);
    process.exit(1);
  }
  writeFileSync(join(folder, `${name}.wasm`), done.wasm);
  writeFileSync(join(folder, `${name}.json`), JSON.stringify(done.table));
}
