// The editor alone in a page (editor-page/), in a real browser: typing,
// replacing and undoing, the compiler's diagnostics on their lines, the
// keyboard passing through, a phone's width, the light and the dark; and
// the link's code in the browser's own DecompressionStream.
//
//     DERET_BROWSER=chromium|firefox node --test editor.test.mjs
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateRawSync, inflateRawSync } from "node:zlib";
import * as esbuild from "esbuild";
import { AXE_VERSION, BROWSER, SHOTS, WAIT, audit, close, launch, open, serve } from "./browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const CONTENT = ".cm-content";

// The page, its script bundled in as the build bundles the page's.
async function pageText() {
  const bundle = await esbuild.build({
    entryPoints: [join(here, "editor-page", "page.js")], bundle: true, minify: true, format: "iife",
    target: ["chrome111", "firefox113", "safari16.4"], write: false, logLevel: "warning",
  });
  return readFileSync(join(here, "editor-page", "page.html"), "utf8")
    .replace("/*SCRIPT*/", () => bundle.outputFiles[0].text.replace(/<\/script/gi, "<\\/script"));
}

const where = {};
before(async () => {
  where.folder = mkdtempSync(join(tmpdir(), "deret-editor-"));
  writeFileSync(join(where.folder, "editor.html"), await pageText());
  where.site = await serve(where.folder);
  where.url = `${where.site.url}editor.html`;
  where.browser = await launch();
});
after(async () => {
  if (where.browser) await close(where.browser);
  where.site?.server.close();
  if (where.folder) rmSync(where.folder, { recursive: true, force: true });
});

async function fresh(options = {}, browser = where.browser) {
  const { page, seen } = await open(browser, options);
  await page.goto(where.url);
  await page.waitForSelector(CONTENT, { timeout: WAIT });
  return { page, seen };
}

const text = (page) => page.evaluate(() => window.editor.text());
const changes = (page) => page.evaluate(() => window.changes);
const sample = (page) => page.evaluate(() => window.SAMPLE);

// A key with Ctrl held.
async function chord(page, key) {
  await page.keyboard.down("Control");
  await page.keyboard.press(key);
  await page.keyboard.up("Control");
}

async function shot(page, name) {
  if (!SHOTS) return;
  const path = join(SHOTS, `${BROWSER}-editor-${name}.png`);
  await page.screenshot({ path });
  console.log(`screenshot: ${path}`);
}

describe(`the editor in ${BROWSER}`, { timeout: 240_000 }, () => {
  test("typing changes the text, and each change is told", async () => {
    const { page, seen } = await fresh();
    const old = await sample(page);
    await page.click(CONTENT);
    await chord(page, "End"); // the end of the text
    await page.keyboard.type("// ok");
    assert.equal(await text(page), `${old}// ok`);
    const told = await changes(page);
    assert.equal(told.length, 5, "one change a key");
    assert.equal(told.at(-1), `${old}// ok`);
    // Enter keeps the indentation of the line it ends
    await chord(page, "Home");
    await page.keyboard.press("ArrowDown", { delay: 10 }); // line 2, "#include <string>"
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    assert.equal((await text(page)).split("\n")[2], "");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("replace() is one change, which Undo takes back whole, and typing after it another", async () => {
    const { page } = await fresh();
    const old = await sample(page);
    await page.click(CONTENT);
    await chord(page, "End");
    await page.keyboard.type("x");
    await page.evaluate(() => window.editor.replace("int main() {\n}\n"));
    assert.equal(await text(page), "int main() {\n}\n");
    assert.equal((await changes(page)).length, 1, "replace() is the caller's: not told");
    await page.keyboard.type("y"); // straight after it: still a change of its own
    await chord(page, "KeyZ");
    assert.equal(await text(page), "int main() {\n}\n");
    await chord(page, "KeyZ");
    assert.equal(await text(page), `${old}x`, "Undo did not bring the old text back");
    assert.equal((await changes(page)).at(-1), `${old}x`, "an Undo is the learner's: told");
    await chord(page, "KeyY"); // Redo
    assert.equal(await text(page), "int main() {\n}\n");
    await page.close();
  });

  test("each diagnostic is shown on its line, at its column counted in bytes; mark([]) clears them", async () => {
    const { page } = await fresh();
    await page.evaluate(() => window.editor.mark([
      // line 4 holds "é" (2 bytes) and 😀 (4 bytes, two UTF-16 units) before "are"
      { line: 4, column: 48, severity: "warning", text: "a warning on line 4" },
      { line: 7, column: 8, severity: "error", text: "an error on line 7" },
      { line: 99, column: 1, severity: "error", text: "past the end: on the last line" },
    ]));
    const shown = await page.evaluate(() => {
      const lines = [...document.querySelectorAll(".cm-line")];
      const row = (element) => {
        const box = element.getBoundingClientRect();
        return lines.findIndex((line) => {
          const of = line.getBoundingClientRect();
          return box.top + box.height / 2 > of.top && box.top + box.height / 2 < of.bottom;
        }) + 1;
      };
      return {
        ranges: [...document.querySelectorAll(".cm-lintRange")].map((range) => ({
          line: lines.findIndex((line) => line.contains(range)) + 1,
          text: range.textContent,
          severity: range.className.match(/cm-lintRange-(\w+)/)[1],
        })),
        markers: [...document.querySelectorAll(".cm-lint-marker")].map((marker) => ({
          line: row(marker), severity: marker.className.match(/cm-lint-marker-(\w+)/)[1],
        })),
        lines: lines.length,
      };
    });
    assert.deepEqual(shown.ranges, [ // the last line is empty: a point, with no range to underline
      { line: 4, text: "are", severity: "warning" },
      { line: 7, text: "int", severity: "error" },
    ]);
    assert.deepEqual(shown.markers, [
      { line: 4, severity: "warning" }, { line: 7, severity: "error" }, { line: shown.lines, severity: "error" },
    ]);
    await shot(page, "marked");
    await page.evaluate(() => window.editor.mark([]));
    assert.equal(await page.$$eval(".cm-lintRange, .cm-lint-marker", (all) => all.length), 0);
    await page.close();
  });

  test("Tab passes through the editor both ways, and the focus is drawn around it", async () => {
    const { page } = await fresh();
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.className);
    await page.focus("#before");
    await page.keyboard.press("Tab");
    assert.match(await focused(), /cm-content/);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "The program, main.cpp");
    await page.waitForSelector(".cm-editor.cm-focused", { timeout: WAIT });
    const ring = await page.$eval(".cm-editor", (editor) => {
      const style = getComputedStyle(editor);
      return [style.outlineStyle, style.outlineWidth];
    });
    assert.deepEqual(ring, ["solid", "3px"]);
    await shot(page, "focused");
    // the keys that indent in its place: Ctrl+] and Ctrl+[
    await chord(page, "BracketRight");
    assert.equal((await text(page)).split("\n")[0], "  #include <iostream>");
    await chord(page, "BracketLeft");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "after");
    assert.equal(await text(page), await sample(page), "Tab wrote into the text");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await focused(), "before");
    await page.close();
  });

  test("on a phone: the page never scrolls sideways, the editor does in itself", async () => {
    const { page } = await fresh({ phone: true });
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth, view: innerWidth,
      scroller: document.querySelector(".cm-scroller").scrollWidth,
      box: document.querySelector(".cm-scroller").clientWidth,
    }));
    assert.equal(widths.view, 390);
    assert.ok(widths.page <= widths.view, `the page is ${widths.page} px wide`);
    assert.ok(widths.scroller > widths.box, "the long line does not scroll in the editor");
    await page.evaluate(() => window.editor.focus());
    await shot(page, "phone");
    assert.deepEqual(await audit(page), [], "axe-core, on a phone");
    await page.close();
  });

  test("no accessibility violation, in the light and the dark", async () => {
    for (const scheme of ["light", "dark"]) {
      // Firefox is told its scheme when it starts
      const dark = scheme === "dark" && BROWSER === "firefox" ? await launch({ dark: true }) : null;
      try {
        const { page } = await fresh({}, dark ?? where.browser);
        if (BROWSER !== "firefox") await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        assert.equal(await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), scheme === "dark");
        const back = await page.$eval(".cm-editor", (editor) => getComputedStyle(editor).backgroundColor);
        assert.equal(back, scheme === "dark" ? "rgb(22, 27, 34)" : "rgb(246, 248, 250)");
        // with the diagnostics and a bracket matched, as a learner sees it after a compile
        await page.evaluate(() => window.editor.mark([{ line: 6, column: 3, severity: "error", text: "an error" },
                                                      { line: 7, column: 3, severity: "warning", text: "a warning" }]));
        await page.click(CONTENT);
        await chord(page, "Home");
        for (let down = 0; down < 4; down++) await page.keyboard.press("ArrowDown");
        await page.keyboard.press("End"); // after "{" on line 5
        assert.ok(await page.$(".cm-matchingBracket"), "no bracket matched");
        await shot(page, scheme);
        assert.deepEqual(await audit(page), [], `axe-core, ${scheme}`);
        console.log(`axe-core ${AXE_VERSION}, ${scheme}: no violation`);
        await page.close();
      } finally {
        if (dark) await close(dark);
      }
    }
  });
});

describe(`the link's code in ${BROWSER}`, { timeout: 120_000 }, () => {
  test("read as node reads it, and refused as node refuses it", async () => {
    const { page } = await fresh();
    const cases = await page.evaluate(async () => {
      const { decodeCode } = window.codeLink;
      const texts = ["y8wrUchNzMzT0FSoruUCAA", "y8wrUchNzMzT0FSoruUCAAAA", "y8wrUchN", "AAAA", "-w8A", "y8wrUchNzMzT0FSoruUCAA=="];
      return Promise.all(texts.map((text) => decodeCode(text)));
    });
    assert.deepEqual(cases, [
      { source: "int main() {}\n" },
      { error: "inflate" }, // two bytes after the end
      { error: "inflate" },
      { error: "inflate" },
      { error: "utf8" },
      { error: "base64" },
    ]);
    await page.close();
  });

  test("what it writes, node reads; a bomb is refused quickly", async () => {
    const { page } = await fresh();
    const source = await sample(page);
    const text = await page.evaluate((source) => window.codeLink.encodeCode(source), source);
    assert.equal(inflateRawSync(Buffer.from(text, "base64url")).toString(), source);
    const bomb = deflateRawSync(Buffer.alloc(64 << 20), { level: 9 }).toString("base64url");
    const { answer, ms } = await page.evaluate(async (bomb) => {
      const start = performance.now();
      const answer = await window.codeLink.decodeCode(bomb);
      return { answer, ms: performance.now() - start };
    }, bomb);
    console.log(`${bomb.length} characters inflating to 64 MiB refused in ${ms.toFixed(1)} ms`);
    assert.deepEqual(answer, { error: "size" });
    assert.ok(ms < 3_000, `took ${ms} ms`);
    await page.close();
  });
});
