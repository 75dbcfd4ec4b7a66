// What llvm-dwarfdump-14 prints of a module's main, its line table and its
// variables' types (each entry that missingTypes() names, until none is
// missing), read by step-calls.js's readText(): what the tests hold
// dwarf.js's own reading against.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { missingTypes, readText } from "../page/stepping/step-calls.js";

// file: the module, found from cwd.
export function dumpedMain(file, cwd = undefined) {
  const dump = (...args) => {
    const result = spawnSync("llvm-dwarfdump-14", [...args, file],
                             { cwd, encoding: "utf8", maxBuffer: 1 << 30, timeout: 60_000 });
    assert.equal(result.status, 0, `llvm-dwarfdump-14 ${args.join(" ")}: ${result.error ?? result.stderr}`);
    return result.stdout;
  };
  const info = dump("--name=main", "--show-children");
  let types = "";
  const asked = new Set();
  const toAsk = () => missingTypes(`${info}\n${types}`).filter((at) => !asked.has(at));
  for (let missing = toAsk(); missing.length > 0; missing = toAsk()) {
    for (const at of missing) {
      asked.add(at);
      types += dump(`--debug-info=0x${at.toString(16)}`, "--show-children", "--recurse-depth=1");
    }
  }
  return readText(info, dump("--debug-line"), types);
}
