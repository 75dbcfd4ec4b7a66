// How quick changing the program in the page is, in a real browser: a
// benchmark, which prints its figures and fails only where the page does,
// never on a time.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_COMPILER=deret-V-compiler.css \
//     [DERET_RUNS=5] node bench-editing.mjs
//
// The page and the file beside it are opened from disk, as a download is.
// - The first time: from a press of Edit the program to the editor, and
//   from the first press of Compile and run to the changed program's first
//   output, the compiler loading meanwhile; the longest time between two
//   frames of the page all the while.
// - Compile and run again, the compiler loaded: to the first output, the
//   median of RUNS, and the longest time between two frames.
// - A link that holds the changed program, in a new tab, to its wait: the
//   program compiled above, and so kept compiled; and programs compiled
//   nowhere before.  In Chromium, the memory of the browser's processes
//   with the compiler loaded.
// - A recursion 400 calls deep: a link to its deepest pause, and a step
//   there, to the pause and to its frame.
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { BROWSER, close, launch, memory, open, until, untilLater } from "./browser.mjs";
import { compileAndRun, editing, pageWithCompiler, typeIn } from "./edits.mjs";
import { encodeCode } from "../page/editing/code-link.js";

const RUNS = Number(process.env.DERET_RUNS ?? 5);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;

// In the page: the time of the changed program's first output after the
// last press of Compile and run, and the longest gap between frames since
// the press.
function watch() {
  window.bench = { pressed: 0, output: 0, gap: 0, last: 0 };
  const frame = (now) => {
    if (window.bench.last) window.bench.gap = Math.max(window.bench.gap, now - window.bench.last);
    window.bench.last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  document.addEventListener("click", (event) => {
    if (event.target.id !== "compile") return;
    Object.assign(window.bench, { pressed: performance.now(), output: 0, gap: 0, last: 0 });
  }, true);
  const Original = window.Worker;
  window.Worker = class extends Original {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", ({ data }) => {
        if (data?.out && !window.bench.output) window.bench.output = performance.now();
      });
    }
  };
}

const source = readFileSync(join(import.meta.dirname, "../../src/main.cpp"), "utf8");
const changed = (n) => source.replace("} while (done != 10);", `} while (done != ${n});`);

// A recursion DEEP calls deep, each call three pauses on its way down: a
// link to its deepest pause, then steps there, each pressed in the page
// (as bench.mjs times a step) and timed to the pause and to its frame.
const DEEP = 400;
const DEEP_PAUSE = 3 * DEEP - 5;
const RECURSION = `#include <iostream>
int turun(int n) {
  int sisa = n - 1;
  if (n == 0) return 0;
  return 1 + turun(sisa);
}
int main() {
  int dalam = turun(${DEEP});
  std::cout << dalam << std::endl;
  return 0;
}
`;
async function deepSteps(browser, url) {
  const { page } = await open(browser);
  await page.setViewport({ width: 1000, height: 900 });
  const start = Date.now();
  await page.goto(`${url}#code=${await encodeCode(RECURSION)}&pause=${DEEP_PAUSE}`);
  await page.waitForFunction((wanted) => document.documentElement.dataset.pause === String(wanted) &&
    document.documentElement.dataset.state === "paused", { timeout: 180_000, polling: 20 }, DEEP_PAUSE);
  const link = Date.now() - start;
  const steps = await page.evaluate(async (first) => {
    const drawn = () => new Promise((resolve) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }));
    const shown = [];
    const framed = [];
    for (let n = first; n < first + 5; n += 1) {
      await drawn();
      await new Promise((resolve) => setTimeout(resolve, 25));
      const reached = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          const { pause, state } = document.documentElement.dataset;
          if (pause !== String(n) || state !== "paused") return;
          observer.disconnect();
          resolve(performance.now());
        });
        observer.observe(document.documentElement, { attributes: true });
      });
      const pressed = performance.now();
      document.getElementById("step").click();
      shown.push((await reached) - pressed);
      framed.push((await drawn()) - pressed);
    }
    return { shown, framed, frames: document.querySelectorAll("#frames > li").length };
  }, DEEP_PAUSE + 1);
  await page.close();
  return { link, ...steps };
}

const { folder, url } = pageWithCompiler("deret-bench-edit-");
const browser = await launch();
try {
  const { page, seen } = await open(browser);
  await page.evaluateOnNewDocument(watch);
  await page.goto(url);
  await until(page, "reading");
  await untilLater(page);
  const before = memory(browser);
  const asked = Date.now();
  await editing(page);
  const editor = Date.now() - asked;
  await typeIn(page, changed(9));
  await compileAndRun(page);
  const first = await page.evaluate(() => ({ ...window.bench }));
  const loaded = memory(browser);
  const again = [];
  let gap = 0;
  for (let run = 0; run < RUNS; run += 1) {
    await typeIn(page, changed(8 - (run % 5)));
    await compileAndRun(page);
    const { pressed, output, gap: longest } = await page.evaluate(() => ({ ...window.bench }));
    again.push(output - pressed);
    gap = Math.max(gap, longest);
  }
  const hash = await page.evaluate(() => location.hash);
  const linked = async (address) => {
    const other = await open(browser);
    const start = Date.now();
    await other.page.goto(address);
    await other.page.waitForFunction(() => document.documentElement.dataset.program === "changed" &&
      document.documentElement.dataset.state === "reading", { timeout: 180_000, polling: 20 });
    await other.page.close();
    return Date.now() - start;
  };
  const links = [];
  const fresh = [];
  for (let run = 0; run < Math.min(RUNS, 3); run += 1) {
    links.push(await linked(url + hash));
    fresh.push(await linked(`${url}#code=${await encodeCode(changed(11 + run))}`));
  }
  const deep = await deepSteps(browser, url);
  if (seen.errors.length) throw new Error(`the page wrote errors: ${seen.errors.join("; ")}`);
  console.log(`${BROWSER}, the first time: Edit the program to the editor ${s(editor)}; ` +
              `Compile and run to the first output ${s(first.output - first.pressed)} (the compiler loading meanwhile), ` +
              `the longest time between frames ${Math.round(first.gap)} ms`);
  console.log(`${BROWSER}, the compiler loaded, median of ${RUNS}: Compile and run to the first output ${s(median(again))} ` +
              `(${again.map(s).join(", ")}), the longest time between frames ${Math.round(gap)} ms`);
  console.log(`${BROWSER}, a link that holds the changed program, in a new tab, to its wait: median of ${links.length} ` +
              `${s(median(links))} (${links.map(s).join(", ")}); one compiled nowhere before ${s(median(fresh))} ` +
              `(${fresh.map(s).join(", ")})`);
  console.log(`${BROWSER}, a recursion ${DEEP} calls deep: a link to its pause ${DEEP_PAUSE}, compiled, ${s(deep.link)}; ` +
              `a step there, ${deep.frames} calls listed, median of ${deep.shown.length}: to the pause ` +
              `${median(deep.shown).toFixed(1)} ms, to its frame ${median(deep.framed).toFixed(1)} ms`);
  if (before !== null && BROWSER === "chromium") {
    console.log(`${BROWSER}, the browser's processes: ${Math.round(before)} MB with the page alone, ` +
                `${Math.round(loaded)} MB with the compiler loaded and a program compiled`);
  }
} finally {
  await close(browser);
  rmSync(folder, { recursive: true, force: true });
}
