// The address as a link to a pause (what a fragment asks for, and the
// fragment of a pause) and the trace table as CSV, as pure functions.
//
//     node --test address.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { fragment, readAddress } from "../page/shell/address.js";
import { toCsv } from "../page/trace/table/csv.js";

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
    assert.deepEqual(readAddress(hash), { pause, breaks, ignored, code: null }, hash);
  }
});

test("a changed program's code, kept as the address has it, beside a pause and breakpoints", () => {
  for (const [hash, code, pause, breaks, ignored] of [
    ["#code=y8wrUchNzMzT0FSoruUCAA", "y8wrUchNzMzT0FSoruUCAA", null, [], []],
    ["#code=09dXON-g8KizQ8FYz9BE4cP8GQ1cAA&pause=3&break=2", "09dXON-g8KizQ8FYz9BE4cP8GQ1cAA", 3, [2], []],
    ["#pause=3&code=AwA", "AwA", 3, [], []], // written by hand in another order
    ["#code=", "", null, [], []], // there, and empty: code-link.js tells what is wrong with it
    ["#code=a+b%2Fc=", "a+b%2Fc=", null, [], []], // neither a space nor a slash: as written
    ["#code=AwA&code=Bw", "AwA", null, [], []], // the first
    ["#code=AwA&pause=x", "AwA", null, [], ["pause=x"]],
    ["#codex=AwA", null, null, [], []],
    ["#source&code=AwA", "AwA", null, [], []],
  ]) {
    assert.deepEqual(readAddress(hash), { pause, breaks, ignored, code }, hash);
  }
});

test("the fragment of a pause and breakpoints, lines in order", () => {
  assert.equal(fragment(54, new Set([40, 30])), "#pause=54&break=30,40");
  assert.equal(fragment(1, []), "#pause=1");
  assert.equal(fragment(null, [30]), "#break=30");
  assert.equal(fragment(null, new Set()), "");
  assert.equal(fragment(null, [], null), "");
  // a changed program's code first
  assert.equal(fragment(54, [40, 30], "AwA"), "#code=AwA&pause=54&break=30,40");
  assert.equal(fragment(null, [], "y8wrUchNzMzT0FSoruUCAA"), "#code=y8wrUchNzMzT0FSoruUCAA");
  assert.equal(fragment(null, [7], "AwA"), "#code=AwA&break=7");
});

test("CSV: quoted where a field holds a quote, a comma or a line end; CRLF after each record", () => {
  assert.equal(toCsv([["Pause", "Written"], [1, ""], [4, "DERET\n"], [5, 'say "hi", all'], [6, "a\rb"]]),
               'Pause,Written\r\n1,\r\n4,"DERET\n"\r\n5,"say ""hi"", all"\r\n6,"a\rb"\r\n');
});
