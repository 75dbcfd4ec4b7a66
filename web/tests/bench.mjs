// How quick stepping is, in a real browser: a benchmark, which prints its
// figures and fails only where the page does (a step that never comes, an
// error), never on a time, so that a busy machine cannot fail it.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html node bench.mjs
//
// - A step: from a click on Step to the next pause shown (data-pause
//   set), over every pause before the program waits, each click some
//   time after the pause before: the median and the 90th percentile; in
//   Chromium also with its processor 4 times slower.
// - A link: from the start of a load of the page at #pause=104, the last
//   pause before the wait, to that pause shown; against a plain load of the
//   same page to the wait (data-state=reading), loads of each in turn.
// - Continue to a breakpoint on that pause's line, from the first pause,
//   against the same plain load.
import { BROWSER, WAIT, close, launch, open, serve } from "./browser.mjs";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const LOADS = 9; // of each kind, in turn
const LAST = 104; // the last pause before the program waits, at line 49
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const percentile = (list, p) => [...list].sort((a, b) => a - b)[Math.ceil((p / 100) * list.length) - 1];
const ms = (time) => `${time.toFixed(1)} ms`;

const folder = mkdtempSync(join(tmpdir(), "deret-bench-"));
copyFileSync(process.env.DERET_PAGE, join(folder, "deret.html"));
const site = await serve(folder);
const browser = await launch();
try {
  const { page, seen } = await open(browser);
  // When the page first reached each state and pause, from the start of its load.
  // And, for the timing in the page, until pause number is shown.
  await page.evaluateOnNewDocument(() => {
    window.reached = {};
    new MutationObserver(() => {
      const { state, pause } = document.documentElement.dataset;
      window.reached[state === "paused" ? `pause ${pause}` : state] ??= performance.now();
    }).observe(document, { subtree: true, attributeFilter: ["data-state", "data-pause"] });
    window.untilShown = (number, wait) => new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no pause ${number}`)), wait);
      const watch = new MutationObserver(() => {
        if (document.documentElement.dataset.pause === String(number)) {
          watch.disconnect();
          clearTimeout(timer);
          resolve();
        }
      });
      watch.observe(document.documentElement, { attributeFilter: ["data-pause"] });
    });
  });
  let loads = 0; // each load's address of its own, so that a new fragment is a new load
  const load = async (hash, until) => {
    loads += 1;
    await page.goto(`${site.url}deret.html?load=${loads}${hash}`);
    await page.waitForFunction((until) => until in window.reached || "error" in window.reached,
                               { timeout: WAIT, polling: 10 }, until);
    const time = await page.evaluate((until) => window.reached[until], until);
    if (time === undefined) throw new Error(`${hash}: the page failed: ${await page.$eval("#status", (s) => s.textContent)}`);
    return time;
  };

  for (const slowdown of BROWSER === "chromium" ? [1, 4] : [1]) {
    if (slowdown > 1) await page.emulateCPUThrottling(slowdown);
    await load("", "reading");
    await page.waitForSelector("#notices", { timeout: WAIT });
    // Each press dispatched in the page, timed there to the pause it shows.
    const steps = await page.evaluate(async (last, wait) => {
      const times = [];
      const step = document.getElementById("step");
      for (let number = 1; number <= last; number += 1) {
        // A learner's press comes at any moment of a frame, not just after
        // the frame that showed the pause before.
        await new Promise((resolve) => setTimeout(resolve, 20 + Math.random() * 17));
        const start = performance.now();
        const shown = window.untilShown(number, wait);
        step.click();
        await shown;
        times.push(performance.now() - start);
      }
      return times;
    }, LAST, WAIT);
    const speed = slowdown > 1 ? `CPU ${slowdown}x slower` : "full speed";
    console.log(`${BROWSER}, ${speed}, a step, over ${steps.length} pauses: median ${ms(median(steps))}, ` +
                `90th percentile ${ms(percentile(steps, 90))}`);

    const times = { load: [], link: [], breakpoint: [] };
    for (let n = 0; n < LOADS; n += 1) {
      times.load.push(await load("", "reading"));
      times.link.push(await load(`#pause=${LAST}`, `pause ${LAST}`));
      await load("#pause=1&break=49", "pause 1");
      times.breakpoint.push(await page.evaluate(async (last, wait) => {
        const start = performance.now();
        const shown = window.untilShown(last, wait);
        document.getElementById("continue").click();
        await shown;
        return performance.now() - start;
      }, LAST, WAIT));
    }
    const plain = median(times.load);
    console.log(`${BROWSER}, ${speed}, median of ${LOADS}: a load to the wait ${ms(plain)}; ` +
                `#pause=${LAST} to that pause ${ms(median(times.link))} (${(median(times.link) / plain).toFixed(2)}); ` +
                `Continue from pause 1 to a breakpoint at pause ${LAST} ${ms(median(times.breakpoint))} ` +
                `(${(median(times.breakpoint) / plain).toFixed(2)})`);
    if (slowdown > 1) await page.emulateCPUThrottling(null);
  }
  if (seen.errors.length) throw new Error(`the page wrote errors: ${seen.errors.join("; ")}`);
} finally {
  await close(browser);
  site.server.close();
  rmSync(folder, { recursive: true, force: true });
}
