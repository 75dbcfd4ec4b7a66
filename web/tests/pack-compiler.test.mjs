// The side file's format (web/tools/pack-compiler.mjs): files in base64
// joined as "NAME:BASE64 ...", cut into custom properties of a million
// characters at most, hashed as joined, and read back as they went in.
//
//     node --test pack-compiler.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { gunzipSync } from "node:zlib";
import { STYLE_CHUNK, packStyle, packed, unpackStyle } from "../tools/pack-compiler.mjs";

test("two small files: the style sheet and its hash as written", () => {
  const { css, sha256 } = packStyle([["a", "QUJD"], ["b.json", "e30="]]);
  assert.equal(css, ':host{--deret-clang-0:"a:QUJD b.json:e30="}\n');
  assert.equal(sha256, "+c2bzOo50RWd4SSpIARFnGAzf9Kt3+v5FGOXYenlU78="); // sha256sum of the joined text
});

test("the text is cut at a million characters, not before", () => {
  assert.equal(STYLE_CHUNK, 1_000_000);
  for (const [length, chunks] of [[1_000_000, [1_000_000]], [1_000_001, [1_000_000, 1]], [2_000_000, [1_000_000, 1_000_000]]]) {
    const data = "A".repeat(length - 2); // "x:" before it
    const { css } = packStyle([["x", data]]);
    const found = [...css.matchAll(/--deret-clang-(\d+):"([^"]*)"/g)];
    assert.deepEqual(found.map((match) => Number(match[1])), chunks.map((_, n) => n), `${length}: numbered in order`);
    assert.deepEqual(found.map((match) => match[2].length), chunks, `${length}: cut`);
    assert.equal(found.map((match) => match[2]).join(""), `x:${data}`);
  }
});

test("files of every kind come back as they went in, across a cut", async () => {
  let seed = 7;
  const noise = Uint8Array.from({ length: 900_000 }, () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 24);
  const files = [["empty.txt", new Uint8Array()], ["noise.bin", noise], ["sysroot.json", Buffer.from('{"stdout":{"base":24,"end":20}}\n')]];
  const entries = await Promise.all(files.map(async ([name, bytes]) => [name, await packed(bytes)]));
  const { css, sha256 } = packStyle(entries);
  const back = unpackStyle(css);
  assert.ok(back.chunks.length > 1, "the noise crosses a cut");
  assert.equal(back.sha256, sha256);
  assert.deepEqual(back.files.map(([name, bytes]) => [name, Buffer.from(bytes)]), files.map(([name, bytes]) => [name, Buffer.from(bytes)]));
  // gzip with no name and no time: the header is the same for any file
  const header = Buffer.from(entries[1][1], "base64").subarray(0, 10);
  assert.deepEqual([...header], [0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 2, 3]);
  assert.deepEqual(Buffer.from(gunzipSync(Buffer.from(entries[2][1], "base64"))), files[2][1]);
});

test("a name or a text that would break the style sheet is refused", () => {
  for (const entry of [["a b", "QUJD"], ["a:b", "QUJD"], ["a", 'QU"JD'], ["a", "QU JD"], ["", "QUJD"]]) {
    assert.throws(() => packStyle([entry]), /not a name and base64/, JSON.stringify(entry));
  }
});

test("a style sheet not of this form, or with a property missing, is not read", () => {
  for (const css of ["", ':host{--deret-clang-1:"a:"}\n', ':host{--deret-clang-0:"a:";--deret-clang-2:"b"}\n',
                     'body{--deret-clang-0:"a:"}\n']) {
    assert.throws(() => unpackStyle(css), /style sheet|property/, JSON.stringify(css));
  }
});
