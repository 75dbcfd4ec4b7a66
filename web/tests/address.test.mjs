// The address as a link to a pause (what a fragment asks for, and the
// fragment of a pause) and the trace table as CSV, as pure functions.
//
//     node --test address.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { fragment, readAddress } from "../page/address.js";
import { toCsv } from "../page/csv.js";

test("what a fragment asks for: a pause, breakpoints, and what is ignored", () => {
  for (const [hash, pause, breaks, ignored] of [
    ["", null, [], []],
    ["#source", null, [], []], // an element's id: none of this
    ["#pause=54", 54, [], []],
    ["#pause=54&break=30,40", 54, [30, 40], []],
    ["#break=40,30,40,", null, [40, 30], []],
    ["#pause=0", null, [], ["pause=0"]],
    ["#pause=-3", null, [], ["pause=-3"]],
    ["#pause=abc", null, [], ["pause=abc"]],
    ["#pause=", null, [], ["pause="]],
    ["#pause=1.5", null, [], ["pause=1.5"]],
    ["#pause=99999999999999999999", null, [], ["pause=99999999999999999999"]],
    ["#pause=9007199254740991", 9007199254740991, [], []], // the largest a number holds exactly
    ["#pause=3&break=x,0,30", 3, [30], ["break=x", "break=0"]],
  ]) {
    assert.deepEqual(readAddress(hash), { pause, breaks, ignored }, hash);
  }
});

test("the fragment of a pause and breakpoints, lines in order", () => {
  assert.equal(fragment(54, new Set([40, 30])), "#pause=54&break=30,40");
  assert.equal(fragment(1, []), "#pause=1");
  assert.equal(fragment(null, [30]), "#break=30");
  assert.equal(fragment(null, new Set()), "");
});

test("CSV: quoted where a field holds a quote, a comma or a line end; CRLF after each record", () => {
  assert.equal(toCsv([["Pause", "Written"], [1, ""], [4, "DERET\n"], [5, 'say "hi", all'], [6, "a\rb"]]),
               'Pause,Written\r\n1,\r\n4,"DERET\n"\r\n5,"say ""hi"", all"\r\n6,"a\rb"\r\n');
});
