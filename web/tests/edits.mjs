// What the tests of editing in the page share: the page and the file beside
// it in a folder, a changed program's output
// as its Worker hands it over, Edit the program, the editor's text, a text
// pasted into it, and Compile and run.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { WAIT, clickStill, press, said, shot, state } from "./browser.mjs";

// The page (DERET_PAGE) and the file beside it (DERET_COMPILER) in a
// folder of their own, as a download is: { folder, url } of the page.
export function pageWithCompiler(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  copyFileSync(process.env.DERET_PAGE, join(folder, "deret.html"));
  copyFileSync(process.env.DERET_COMPILER, join(folder, basename(process.env.DERET_COMPILER)));
  return { folder, url: `file://${join(folder, "deret.html")}` };
}

// ms for the compiler to load and compile, the first time, on a busy machine
export const COMPILED = Number(process.env.DERET_COMPILED ?? 180_000);

// What a changed program writes to its standard output, byte for byte, as
// its Worker hands it to the page: kept in window.programOutput.
export function keepOutput() {
  const Original = window.Worker;
  window.programOutput = [];
  window.Worker = class extends Original {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", ({ data }) => {
        if (data?.out === 1) window.programOutput.push(...data.bytes);
      });
    }
  };
}

// Edit the program: the editor, once it is in.
export async function editing(page) {
  // On a phone the source starts closed: a learner opens it first.
  if (await page.evaluate(() => !document.getElementById("source").open)) await clickStill(page, "#source summary");
  await page.waitForSelector("#edit", { timeout: WAIT, visible: true })
    .catch(() => assert.fail("no Edit the program in sight"));
  await clickStill(page, "#edit");
  await page.waitForSelector("#editor .cm-content", { timeout: COMPILED, visible: true })
    .catch(async () => {
      await shot(page, "no-editor");
      assert.fail(`no editor: ${await said(page)} ${JSON.stringify(await state(page))}`);
    });
}

// What the editor holds, as Save main.cpp saves it (the editor draws only
// the lines in sight).
export function saved() {
  const href = document.getElementById("save").href;
  const data = href.slice(href.indexOf(",") + 1);
  return href.slice(0, href.indexOf(",")).endsWith(";base64")
    ? new TextDecoder().decode(Uint8Array.from(atob(data), (c) => c.charCodeAt(0))) : decodeURIComponent(data);
}
export const editorText = (page) => page.evaluate(saved);

// The editor's whole text replaced, as a learner does it: all selected,
// then the new text pasted.
export async function typeIn(page, text) {
  await page.click("#editor .cm-content");
  await press(page, "KeyA");
  // Firefox makes no data for a paste event a script makes: the event
  // brings its text along itself.
  await page.evaluate((text) => {
    const event = new Event("paste", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "clipboardData", { value: { getData: (type) => (type === "text/plain" ? text : "") } });
    document.querySelector("#editor .cm-content").dispatchEvent(event);
  }, text);
  await page.waitForFunction(`(${saved})() === ${JSON.stringify(text)}`, { timeout: WAIT })
    .catch(() => assert.fail("the editor never held the text pasted"));
}

// Compile and run, until the changed program runs (or the compile fails).
export async function compileAndRun(page, ending = ["reading", "exited", "compile-failed"]) {
  await page.click("#compile");
  await page.waitForFunction((ending) => ending.includes(document.documentElement.dataset.state) &&
    document.getElementById("progress").hidden, { timeout: COMPILED, polling: 50 }, ending)
    .catch(async () => assert.fail(`the compile never ended: ${JSON.stringify(await state(page))} ${await said(page)}`));
}
