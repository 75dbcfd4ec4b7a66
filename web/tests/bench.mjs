// How quick stepping is, in a real browser: a benchmark, which prints its
// figures and fails only where the page does (a step that never comes, an
// error), never on a time, so that a busy machine cannot fail it.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html [DERET_WINDOWS=1000x900,...] [DERET_LOADS=9] node bench.mjs
//
// Each figure in each window of WINDOWS (or DERET_WINDOWS): the tests'
// own, where the trace table is below the fold, and two where a learner
// steps with it in sight; in Chromium also with its processor 4 times
// slower.
// - A step: from a click on Step to the next pause shown (data-pause
//   set), and to the end of the frame that draws it, over the 103 pauses
//   after the first before the program waits, each click some time after
//   the pause before, with the table's box and its current row in sight:
//   the median and the 90th percentile.
// - A link: from the start of a load of the page at #pause=104, the last
//   pause before the wait, to that pause shown; against a plain load of the
//   same page to the wait (data-state=reading), loads of each in turn.
//   Whether the table's box was in sight then is told with it, and when
//   the trace table had all its rows (those above the box's go in after).
// - Continue to a breakpoint on that pause's line, from the first pause,
//   against the same plain load.
import { BROWSER, WAIT, close, launch, open, serve } from "./browser.mjs";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const LOADS = Number(process.env.DERET_LOADS ?? 9); // of each kind, in turn
const LAST = 104; // the last pause before the program waits, at line 49
const WINDOWS = (process.env.DERET_WINDOWS ?? "1000x700,1000x900,1366x768").split(",").map((size) => {
  const [width, height] = size.split("x").map(Number);
  return { width, height, name: size };
});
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
    // And when the trace table was whole again, after a run to a late pause.
    new MutationObserver(() => {
      const { state, pause } = document.documentElement.dataset;
      window.reached[state === "paused" ? `pause ${pause}` : state] ??= performance.now();
      if (document.querySelector("#trace[aria-busy]")) window.reached.busy ??= true;
      else if (window.reached.busy) window.reached.whole ??= performance.now();
    }).observe(document, { subtree: true, attributeFilter: ["data-state", "data-pause", "aria-busy"] });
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
    // Until the frame after now has been drawn: a task posted from its
    // requestAnimationFrame runs once its style, layout and paint are done.
    window.drawn = () => new Promise((resolve) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    }));
    // Whether the table's box and its current row are in the window:
    // "in sight", "partly in sight" (some of the box), or "out of sight".
    window.tableInSight = () => {
      const box = document.querySelector(".trace .box")?.getBoundingClientRect();
      const row = document.querySelector('#trace [aria-current="true"]')?.getBoundingClientRect();
      if (!box || !row || box.top >= innerHeight || box.bottom <= 0) return "out of sight";
      return box.top >= 0 && box.bottom <= innerHeight + 1 && row.top >= box.top && row.bottom <= box.bottom + 1
        ? "in sight" : "partly in sight";
    };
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

  const inSight = async () => `table ${await page.evaluate(() => window.tableInSight())}`;
  for (const size of WINDOWS) {
    await page.setViewport({ width: size.width, height: size.height });
    for (const slowdown of BROWSER === "chromium" ? [1, 4] : [1]) {
      if (slowdown > 1) await page.emulateCPUThrottling(slowdown);
      const speed = `${size.name}, ${slowdown > 1 ? `CPU ${slowdown}x slower` : "full speed"}`;
      await load("", "reading");
      await page.waitForSelector("#notices", { timeout: WAIT });
      // The first pause, then the page scrolled so that the table's box,
      // grown to its full height, is in the window, as a learner who steps
      // with it in sight has it.
      await page.evaluate(async (wait) => {
        const shown = window.untilShown(1, wait);
        document.getElementById("step").click();
        await shown;
        const box = document.querySelector(".trace .box");
        const height = Math.max(box.getBoundingClientRect().height, parseFloat(getComputedStyle(box).maxHeight) || 0);
        window.scrollBy(0, box.getBoundingClientRect().top + height + 8 - innerHeight);
        await window.drawn();
      }, WAIT);
      const where = await inSight();
      // Each press dispatched in the page, timed there to the pause it
      // shows, and to the end of the frame that draws it.
      const steps = await page.evaluate(async (last, wait) => {
        const times = { shown: [], drawn: [] };
        const step = document.getElementById("step");
        for (let number = 2; number <= last; number += 1) {
          // A learner's press comes at any moment of a frame, not just after
          // the frame that showed the pause before.
          await new Promise((resolve) => setTimeout(resolve, 20 + Math.random() * 17));
          const start = performance.now();
          const shown = window.untilShown(number, wait);
          step.click();
          await shown;
          times.shown.push(performance.now() - start);
          times.drawn.push((await window.drawn()) - start);
        }
        return times;
      }, LAST, WAIT);
      const scrolled = await page.evaluate(() => scrollY);
      console.log(`${BROWSER}, ${speed}, a step, over ${steps.shown.length} pauses, ${where}` +
                  `${where === (await inSight()) ? "" : " at first only"}: to the pause shown median ` +
                  `${ms(median(steps.shown))}, 90th percentile ${ms(percentile(steps.shown, 90))}; to its frame drawn ` +
                  `median ${ms(median(steps.drawn))}, 90th percentile ${ms(percentile(steps.drawn, 90))}`);
      if (scrolled !== (await page.evaluate(() => scrollY))) throw new Error("stepping moved the page");

      const times = { load: [], link: [], whole: [], breakpoint: [] };
      let linked = "";
      for (let n = 0; n < LOADS; n += 1) {
        times.load.push(await load("", "reading"));
        times.link.push(await load(`#pause=${LAST}`, `pause ${LAST}`));
        await page.waitForFunction(() => !document.querySelector("#trace[aria-busy]"), { timeout: WAIT, polling: 10 });
        times.whole.push(await page.evaluate((last) => window.reached.whole ?? window.reached[`pause ${last}`], LAST));
        linked ||= await inSight();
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
                  `#pause=${LAST} to that pause ${ms(median(times.link))} (${(median(times.link) / plain).toFixed(2)}, ` +
                  `${linked}; the trace table whole at ${ms(median(times.whole))}); Continue from pause 1 to a breakpoint at pause ${LAST} ${ms(median(times.breakpoint))} ` +
                  `(${(median(times.breakpoint) / plain).toFixed(2)})`);
      if (slowdown > 1) await page.emulateCPUThrottling(null);
    }
  }
  if (seen.errors.length) throw new Error(`the page wrote errors: ${seen.errors.join("; ")}`);
} finally {
  await close(browser);
  site.server.close();
  rmSync(folder, { recursive: true, force: true });
}
