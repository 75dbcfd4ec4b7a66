// The compiler's Worker (web/page/compiler-worker.js) in a real browser,
// as the side file brings it: a page opened from file:// loads the build's
// deret-VERSION-compiler.css in a closed shadow root, reads its custom
// properties, checks their hash, and starts the Worker from its
// compiler-worker.js; the Worker is given the compiler's files and asked
// for compiles, good and bad.  A file missing or damaged must make it
// say it is broken, and answer every compile so.
//
//     DERET_BROWSER=firefox DERET_COMPILER=build/web/compiler.json node --test compiler-worker.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { close, launch, open } from "./browser.mjs";

const WAIT = 240_000; // ms for the compiler to load and compile on a busy machine
const main = readFileSync(fileURLToPath(new URL("../../src/main.cpp", import.meta.url)), "utf8");

// In the page: the side file read, checked, and its Worker's script made
// ready as a blob: URL; run(files, compiles) then gives what one Worker
// said, in short.
async function setUp(file) {
  const host = document.createElement("div");
  const root = host.attachShadow({ mode: "closed" });
  const link = Object.assign(document.createElement("link"), { rel: "stylesheet", href: file });
  const loaded = new Promise((done, fail) => {
    link.onload = done;
    link.onerror = () => fail(new Error("the side file did not load"));
  });
  root.append(link);
  document.body.append(host);
  await loaded;
  const style = getComputedStyle(host);
  const parts = [];
  for (let n = 0; ; n += 1) {
    const value = style.getPropertyValue(`--deret-clang-${n}`).trim();
    if (!value) break;
    parts.push(value.slice(1, -1));
  }
  const text = parts.join("");
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text)));
  const files = Object.fromEntries(text.split(" ").map((entry) => [entry.slice(0, entry.indexOf(":")), entry.slice(entry.indexOf(":") + 1)]));
  const packed = Uint8Array.from(atob(files["compiler-worker.js"]), (c) => c.charCodeAt(0));
  const script = await new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"))).text();
  const url = URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
  const given = { ...files };
  for (const name of ["editing.js", "compiler-worker.js", "program-worker.js"]) delete given[name];
  window.given = given;
  window.run = (files, compiles) => new Promise((done) => {
    const worker = new Worker(url);
    const said = { phases: [], last: {}, answers: [], broken: [] };
    const answered = () => said.answers.length + said.broken.length >= compiles.length + (said.broken.length ? 1 : 0);
    worker.onmessage = ({ data }) => {
      if (data.progress) {
        if (!said.phases.includes(data.progress.phase)) said.phases.push(data.progress.phase);
        said.last[data.progress.phase] = data.progress;
      } else if (data.ready) {
        said.ready = true;
      } else if (data.broken) {
        said.broken.push(data.broken.message);
      } else {
        const { compiled, failed } = data;
        const { id, wasm, table, tableError, diagnostics, refused } = compiled ?? failed;
        said.answers.push({ id, kind: compiled ? "compiled" : "failed", diagnostics,
                            ...(wasm ? { magic: [...wasm.subarray(0, 4)], steps: table?.steps.length, stdout: table?.stdout } : {}),
                            ...(tableError ? { tableError } : {}),
                            ...(refused ? { refused } : {}) });
      }
      if (answered()) {
        worker.terminate();
        done(said);
      }
    };
    worker.postMessage({ files });
    for (const compile of compiles) worker.postMessage({ compile });
  });
  return btoa(String.fromCharCode(...digest));
}

test("the side file's Worker compiles in the browser, and says when it is broken", { timeout: WAIT * 2 }, async () => {
  const described = resolve(process.env.DERET_COMPILER ?? "");
  const { file, sha256 } = JSON.parse(readFileSync(described, "utf8"));
  const folder = mkdtempSync(join(tmpdir(), "deret-compiler-worker-"));
  let browser = null;
  try {
    symlinkSync(join(dirname(described), file), join(folder, file));
    writeFileSync(join(folder, "page.html"), "<!doctype html><title>compiler</title><body></body>\n");
    browser = await launch();
    const { page, seen } = await open(browser);
    page.setDefaultTimeout(WAIT);
    await page.goto(pathToFileURL(join(folder, "page.html")).href);
    assert.equal(await page.evaluate(setUp, file), sha256, "the hash of the joined text");

    const good = await page.evaluate((source) => run(given, [
      { id: 1, source }, { id: 2, source: "int main() { return x; }\n" }, { id: 3, source: " \n" }, { id: 4, source },
    ]), main);
    assert.deepEqual(good.phases, ["unpack", "load", "compile", "link"]);
    for (const phase of ["unpack", "load"]) {
      assert.ok(good.last[phase].total > 100e6 && good.last[phase].done === good.last[phase].total, JSON.stringify(good.last));
    }
    assert.equal(good.ready, true);
    assert.deepEqual(good.broken, []);
    const compiled = { id: 1, kind: "compiled", diagnostics: [], magic: [0, 0x61, 0x73, 0x6d], steps: 24,
                       stdout: { base: 24, end: 20 } };
    assert.deepEqual(good.answers, [
      compiled,
      { id: 2, kind: "failed", diagnostics: [{ line: 1, column: 21, severity: "error", text: "use of undeclared identifier 'x'" }] },
      { id: 3, kind: "failed", diagnostics: [], refused: "empty" },
      { ...compiled, id: 4 },
    ]);

    const lacking = await page.evaluate(() => {
      const { "llvm.core.wasm": gone, ...rest } = given;
      return run(rest, [{ id: 1, source: "int main() {}\n" }]);
    });
    assert.deepEqual([lacking.broken, lacking.answers], [["the side file lacks llvm.core.wasm", "the side file lacks llvm.core.wasm"], []]);
    const damaged = await page.evaluate(() => {
      const text = given["llvm.core4.wasm"];
      const at = text.length >> 1;
      return run({ ...given, "llvm.core4.wasm": text.slice(0, at) + (text[at] === "A" ? "B" : "A") + text.slice(at + 1) },
                 [{ id: 1, source: "int main() {}\n" }]);
    });
    assert.equal(damaged.broken.length, 2, JSON.stringify(damaged));
    assert.match(damaged.broken[0], /^llvm\.core4\.wasm is damaged: /);
    assert.deepEqual(seen.errors, []);
  } finally {
    if (browser) await close(browser);
    rmSync(folder, { recursive: true, force: true });
  }
});
