// The build's check of where std::cout's bytes wait (web/tools/
// stdout-layout.mjs): it finds the layout that the page reads, and it
// stops the build where a C library holds nothing, or other bytes than
// were written.
//
//     DERET_CHECKS=build/web DERET_STEPS=build/web/steps.json node --test stdout-layout.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { LayoutError, findLayout } from "../tools/stdout-layout.mjs";

const checks = process.env.DERET_CHECKS;
const check = (name) => join(checks, `${name}.wasm`);

test("the layout found is the one the page reads: two words of stdout's FILE", async () => {
  const layout = await findLayout(check("stdout-check"));
  assert.deepEqual(layout, JSON.parse(readFileSync(process.env.DERET_STEPS, "utf8")).stdout);
  assert.deepEqual(Object.keys(layout), ["base", "end"]);
  for (const offset of Object.values(layout)) assert.ok(offset % 4 === 0 && offset >= 0 && offset < 256, offset);
  assert.notEqual(layout.base, layout.end);
});

test("a C library that holds nothing, or other bytes than written, stops the build", async () => {
  for (const [name, message] of [
    ["stdout-check-unbuffered", 'the C library says stdout holds 0 bytes where 5 were written since the last ' +
      'flush ("deret"): it does not buffer them as expected'],
    ["stdout-check-mistold", "no pair of stdout's words holds what was written: this C library keeps its buffer otherwise"],
  ]) {
    const outcome = await findLayout(check(name)).then((layout) => `accepted: ${JSON.stringify(layout)}`,
                                                       (error) => (error instanceof LayoutError ? error.message : error));
    assert.equal(outcome, message, name);
  }
});
