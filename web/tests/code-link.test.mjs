// A changed program in a link: its source as raw DEFLATE in base64url, and
// every way a link's text can fail to carry one.  The encodings below were
// made once and read back by hand with Python's zlib (wbits -15).
//
//     node --test code-link.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { createDeflateRaw, constants } from "node:zlib";
import fc from "fast-check";
import { MOST, decodeCode, encodeCode } from "../page/editing/code-link.js";

// A text of raw DEFLATE for the given number of zero bytes, made as a
// stream so that the test itself never holds them.
function bomb(size) {
  return new Promise((resolve, reject) => {
    const deflate = createDeflateRaw({ level: constants.Z_BEST_COMPRESSION });
    const out = [];
    deflate.on("data", (chunk) => out.push(chunk));
    deflate.on("end", () => resolve(Buffer.concat(out).toString("base64url")));
    deflate.on("error", reject);
    const zeros = Buffer.alloc(1 << 20);
    let left = size;
    (function more() {
      while (left > 0) {
        const piece = zeros.subarray(0, Math.min(left, zeros.length));
        left -= piece.length;
        if (!deflate.write(piece)) return deflate.once("drain", more);
      }
      deflate.end();
    })();
  });
}

// First, while the process has held little: a link that inflates to a
// quarter of a gigabyte is refused before more than a sliver of it is made.
test("a bomb is refused quickly, with little memory", { timeout: 60_000 }, async () => {
  for (const [size, most] of [[8 << 20, 2_000], [256 << 20, 5_000]]) {
    const text = await bomb(size);
    const before = process.resourceUsage().maxRSS; // KiB
    const start = performance.now();
    assert.deepEqual(await decodeCode(text), { error: "size" });
    const ms = performance.now() - start;
    const grown = (process.resourceUsage().maxRSS - before) / 1024; // MiB
    console.log(`${text.length} characters for ${size >> 20} MiB: refused in ${ms.toFixed(1)} ms, ` +
                `the process's peak grown ${grown.toFixed(1)} MiB`);
    assert.ok(ms < most, `took ${ms} ms`);
    assert.ok(grown < 32, `the peak grew ${grown} MiB`);
  }
});

test("sources and their links, both ways", async () => {
  for (const [source, text] of [
    ["", "AwA"],
    ["int main() {}\n", "y8wrUchNzMzT0FSoruUCAA"],
    ['#include <iostream>\nint main() {\n  std::cout << "Halo, dunia!\\n";\n}\n',
     "U87MS84pTUlVsMnMLy4pSk3MtePKzCtRyE3MzNPQVKjmUlAoLkmxskrOLy1RsLFRUPJIzMnXUUgpzctMVIzJU7LmquUCAA"],
    ["// π ≈ 3.14 😀\n", "09dXON-g8KizQ8FYz9BE4cP8GQ1cAA"], // "-" of base64url
  ]) {
    assert.equal(await encodeCode(source), text, JSON.stringify(source));
    assert.deepEqual(await decodeCode(text), { source }, text);
  }
});

test("texts that carry no program, and why", async () => {
  for (const [text, error, what] of [
    ["y8wrUchNzMzT0FSoruUCAA==", "base64", "padded"],
    ["y8wrUchNzMzT0FSoruUCA", "base64", "a length no bytes have"],
    ["09dXON+g8KizQ8FYz9BE4cP8GQ1cAA", "base64", "+ of plain base64"],
    ["09dXON/g8KizQ8FYz9BE4cP8GQ1cAA", "base64", "/ of plain base64"],
    ["y8wr UchN", "base64", "a space"],
    ["y8wr%20UchN", "base64", "percent-encoded"],
    ["AwB", "base64", "bits past the last byte"],
    ["AwD", "base64", "bits past the last byte"],
    ["Bx", "base64", "bits past the last byte"],
    ["", "inflate", "nothing at all"],
    ["y8wrUchN", "inflate", "cut short"],
    ["Bw", "inflate", "a block of no type"],
    ["AAAA", "inflate", "a stored block whose length and its complement disagree"],
    ["-w8A", "utf8", "byte FF"],
    ["y8wrUaiwVtDXVziwHgA", "utf8", "an overlong /"],
    ["e7ugAQA", "utf8", "a surrogate"],
    ["OwwA", "utf8", "a character cut short"],
  ]) {
    assert.deepEqual(await decodeCode(text), { error }, `${text}: ${what}`);
  }
});

test("at most 65,536 bytes of UTF-8: exactly that many are taken, one more refused", async () => {
  assert.equal(MOST, 65_536);
  // 65,534 letters and an é
  const most = "7cGBAAAAAAIg1vHmWGyRKgEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAID1";
  assert.deepEqual(await decodeCode(most), { source: `${"a".repeat(65_534)}é` });
  // 65,535 letters and an é
  const over = "7cGBAAAADAQh1sMbx8RepCoAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAADobw";
  assert.deepEqual(await decodeCode(over), { error: "size" });
});

test("what UTF-8 cannot hold, or a decoder would drop, in a source", async () => {
  // a byte order mark is the source's own first character, and stays
  assert.deepEqual(await decodeCode("e797f2ZeiUJuYmaehmZ1LQA"), { source: "\uFEFFint main(){}" });
  assert.deepEqual(await decodeCode(await encodeCode("\uFEFFx")), { source: "\uFEFFx" });
  // a lone surrogate is no character: it comes back as U+FFFD
  assert.deepEqual(await decodeCode(await encodeCode("a\uD800b")), { source: "a\uFFFDb" });
});

test("any Unicode text comes back as it went", { timeout: 120_000 }, async () => {
  await fc.assert(fc.asyncProperty(
    fc.oneof(fc.string({ unit: "binary" }), fc.string({ unit: "grapheme", maxLength: 2000 }),
             fc.string({ unit: fc.constantFrom("a", "\n", " ", "{", "é", "😀"), maxLength: 30_000 })),
    async (source) => {
      const text = await encodeCode(source);
      assert.match(text, /^[A-Za-z0-9_-]+$/);
      assert.deepEqual(await decodeCode(text), { source });
    }), { numRuns: 300 });
});
