// The build's check that values.js reads std::string as the C++ library
// lays it out (web/tools/string-layout.mjs): it passes the library's own
// strings, and stops the build where the texts told are not those read.
//
//     DERET_CHECKS=build/web node --test string-layout.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const tool = fileURLToPath(new URL("../tools/string-layout.mjs", import.meta.url));
const checked = (name) => spawnSync(process.execPath, ["--no-warnings", tool, join(process.env.DERET_CHECKS, `${name}.wasm`)],
                                    { encoding: "utf8", timeout: 30_000 });

test("the library's strings, short and long, are read as they are; texts told otherwise stop the build", () => {
  for (const [name, status, error] of [
    ["string-check", 0, ""],
    ["string-check-mistold", 1, "string-layout.mjs: values.js does not read this C++ library's std::string: " +
      '41 of 83 misread, such as "\\u0000" read as ""\n'],
  ]) {
    const ran = checked(name);
    assert.deepEqual([ran.status, ran.stderr], [status, error], name);
  }
});
