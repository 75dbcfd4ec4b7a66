// The learner's own change, in a real browser: Edit the program, the
// editor, Compile and run with the compiler from the file beside the page,
// what the compiler says, the text kept across a reload, Restore the
// original, the link that holds a changed program, and a changed program
// run and stepped as the page's own is, bad ones included.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_COMPILER=deret-V-compiler.css \
//     DERET_CHANGES=web/tests/learner-changes DERET_SCREENSHOTS=folder node --test editing.test.mjs
//
// Each program is compiled once: the compiler is the slow part.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import {
  BROWSER, PAGE, WAIT, audit, close, launch, open, press, said, screen, serve, shot, state, trimmed, until, untilLater,
} from "./browser.mjs";
import { go, untilPause } from "./steps.mjs";

const COMPILER = process.env.DERET_COMPILER;
const CHANGES = process.env.DERET_CHANGES;
const COMPILED = 180_000; // ms for the compiler to load and compile, the first time, on a busy machine

const here = {};
before(async () => {
  assert.ok(PAGE && COMPILER, "DERET_PAGE and DERET_COMPILER must name the page and the file beside it");
  here.folder = mkdtempSync(join(tmpdir(), "deret-edit-"));
  copyFileSync(PAGE, join(here.folder, "deret.html"));
  copyFileSync(COMPILER, join(here.folder, basename(COMPILER)));
  here.alone = mkdtempSync(join(tmpdir(), "deret-alone-"));
  copyFileSync(PAGE, join(here.alone, "deret.html"));
  here.browser = await launch();
});
after(async () => {
  if (here.browser) await close(here.browser);
  for (const folder of [here.folder, here.alone]) if (folder) rmSync(folder, { recursive: true, force: true });
});

const pageUrl = (hash = "", folder = here.folder) => `file://${join(folder, "deret.html")}${hash}`;

// A page opened from disk, its program waiting and its later part in.
async function opened(hash = "", folder = here.folder) {
  const { page, seen } = await open(here.browser);
  await page.goto(pageUrl(hash, folder));
  if (!hash) {
    await until(page, "reading");
    await untilLater(page);
  }
  return { page, seen };
}

// Edit the program: the editor, once it is in.
async function editing(page) {
  await page.waitForSelector("#edit", { timeout: WAIT });
  await page.click("#edit");
  await page.waitForSelector("#editor .cm-content", { timeout: COMPILED, visible: true })
    .catch(async () => assert.fail(`no editor: ${await said(page)}`));
}

// What the editor holds, as Save main.cpp saves it (the editor draws only
// the lines in sight).
function saved() {
  const href = document.getElementById("save").href;
  const data = href.slice(href.indexOf(",") + 1);
  return href.slice(0, href.indexOf(",")).endsWith(";base64")
    ? new TextDecoder().decode(Uint8Array.from(atob(data), (c) => c.charCodeAt(0))) : decodeURIComponent(data);
}
const editorText = (page) => page.evaluate(saved);

// The editor's whole text replaced, as a learner does it: all selected,
// then the new text pasted.
async function typeIn(page, text) {
  await page.click("#editor .cm-content");
  await press(page, "KeyA");
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    document.querySelector("#editor .cm-content")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  await page.waitForFunction(`(${saved})() === ${JSON.stringify(text)}`, { timeout: WAIT })
    .catch(() => assert.fail("the editor never held the text pasted"));
}

// Compile and run, until the changed program runs (or the compile fails).
async function compileAndRun(page, ending = ["reading", "exited", "compile-failed"]) {
  await page.click("#compile");
  await page.waitForFunction((ending) => ending.includes(document.documentElement.dataset.state) &&
    document.getElementById("progress").hidden, { timeout: COMPILED, polling: 50 }, ending)
    .catch(async () => assert.fail(`the compile never ended: ${JSON.stringify(await state(page))} ${await said(page)}`));
}

const source = readFileSync(join(import.meta.dirname, "../../src/main.cpp"), "utf8");
// deret with the first loop's bound changed: five rounds
const fewer = source.replace("} while (done != 10);", "} while (done != 5);");

describe(`editing the program in ${BROWSER}`, () => {
  test("Edit the program brings the editor, holding the page's own source", async () => {
    const { page, seen } = await opened();
    await editing(page);
    assert.equal(await editorText(page), source);
    assert.deepEqual(await audit(page), [], "axe, with the editor open");
    await shot(page, `editing-${BROWSER}`);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a changed program compiles, runs in the terminal, and says it is changed", async () => {
    const { page } = await opened();
    await editing(page);
    assert.ok(fewer !== source, "the source has no such loop to change");
    await typeIn(page, fewer);
    await compileAndRun(page);
    const fields = await state(page);
    assert.equal(fields.state, "reading");
    assert.equal(fields.program, "changed");
    await shot(page, `editing-ran-${BROWSER}`);
    assert.deepEqual((await screen(page)).rows, [
      "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT",
      "---------------------------------------------------",
      "Dengan Loop while",
      "0 1 3 6 10",
      "Dengan Loop for",
      "0 1 3 6 10 15 21 28 36 45",
    ]);
    await page.close();
  });

  test("a compile error is listed with its line and counted in the status", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, "int main() {\n  return x;\n}\n");
    await compileAndRun(page);
    assert.equal((await state(page)).state, "compile-failed");
    const listed = await page.evaluate(() => [...document.querySelectorAll("#diagnostics li")].map((item) =>
      ({ ...item.dataset, text: item.textContent })));
    assert.deepEqual(listed.map(({ line, column, severity }) => [line, column, severity]), [["2", "10", "error"]]);
    assert.match(listed[0].text, /use of undeclared identifier 'x'/);
    assert.equal(await said(page), "main.cpp did not compile: 1 error. The compiler's messages are below the editor.");
    await page.close();
  });
});
