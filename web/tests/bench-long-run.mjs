// How a long run of a changed program fares, in a real browser: a
// benchmark, which prints its figures and fails only where the page does,
// never on a time.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_COMPILER=deret-V-compiler.css \
//     node bench-long-run.mjs
//
// A loop inside a loop whose run has 1,002,005 pauses, opened by a link to
// pause 1,000,002, as a learner's link would be: the time from the start of
// its run (its Worker made) to that pause shown, and from the link opened;
// the longest round trip through the page's thread meanwhile (a timer every
// 10 ms and a message after it, from when the timer was due to the message taken), and
// the same while the run records; the memory the record takes, in bytes a pause:
// the growth of the browser's processes (resident, the Worker's included, once it holds still)
// in both, and of the page's heap in Chromium, which tells it; the
// rows of the trace table in the document.  Then the timeline moved to
// pause 1, to that pause and its row shown; and Save as CSV, to the file.
import { rmSync } from "node:fs";
import { BROWSER, close, launch, memory, open } from "./browser.mjs";
import { pageWithCompiler } from "./edits.mjs";
import { encodeCode } from "../page/editing/code-link.js";

const PAUSE = Number(process.env.DERET_PAUSE ?? 1_000_002);
const LOOPS = `#include <iostream>

int main() {
    int total = 0;
    for (int i = 0; i < 1000; i++) {
        for (int j = 0; j < 500; j++) {
            total += i * j % 7;
        }
    }
    std::cout << total << std::endl;
    return 0;
}
`;
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;

// In the page: when the last Worker is made (the program's, after the
// compiler's), and the longest round trip through the page's thread: every
// 10 ms a timer, then a message, each waiting for its turn; the wait is
// from when the timer was due to when the message is taken, so that a
// task that starts while the timer waits counts whole.
function watch() {
  window.bench = { worker: 0, longest: 0, running: 0 };
  const Original = window.Worker;
  window.Worker = class extends Original {
    constructor(...args) {
      super(...args);
      window.bench.worker = performance.now();
    }
  };
  const channel = new MessageChannel();
  let due = 0;
  channel.port1.onmessage = () => {
    const waited = performance.now() - due;
    window.bench.longest = Math.max(window.bench.longest, waited);
    // and since the program's Worker was made: while the run records
    if (window.bench.worker && due >= window.bench.worker) window.bench.running = Math.max(window.bench.running, waited);
    due = performance.now() + 10;
    setTimeout(() => channel.port2.postMessage(null), 10);
  };
  due = performance.now();
  channel.port2.postMessage(null);
}

// The browser's processes' resident memory, in MB, once it holds still
// (two readings a second apart within 1 %, or after 20 s): Firefox, which
// lets no test tool collect its garbage, collects it some seconds after.
async function settled(browser) {
  let last = memory(browser);
  for (let waited = 0; last !== null && waited < 20; waited += 1) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const now = memory(browser);
    if (Math.abs(now - last) < last / 100) return now;
    last = now;
  }
  return last;
}

// The page's JavaScript heap after a collection, in bytes (Chromium).
async function heap(page) {
  if (BROWSER !== "chromium") return null;
  const client = await page.createCDPSession();
  await client.send("HeapProfiler.collectGarbage");
  const { usedSize, backingStorageSize = 0 } = await client.send("Runtime.getHeapUsage");
  await client.detach();
  return usedSize + backingStorageSize;
}

const { folder, url } = pageWithCompiler("deret-bench-long-");
const browser = await launch();
try {
  const { page, seen } = await open(browser);
  await page.setViewport({ width: 1000, height: 900 });
  // a short run of the same program first, for the memory before (a
  // comment more, so that the link after compiles it too)
  await page.goto(`${url}#code=${await encodeCode(`${LOOPS}// before\n`)}&pause=2`);
  await page.waitForFunction(() => document.documentElement.dataset.pause === "2", { timeout: 180_000, polling: 50 });
  const before = await heap(page);
  const residentBefore = await settled(browser);
  await page.goto("about:blank");
  await page.evaluateOnNewDocument(watch);
  const opened = Date.now();
  await page.goto(`${url}#code=${await encodeCode(LOOPS)}&pause=${PAUSE}`, { waitUntil: "load" });
  await page.waitForFunction((wanted) => document.documentElement.dataset.pause === String(wanted) &&
    document.documentElement.dataset.state === "paused", { timeout: 600_000, polling: 20 }, PAUSE);
  const link = Date.now() - opened;
  const { worker, longest, running, now, rows } = await page.evaluate(() => ({
    ...window.bench, now: performance.now(), rows: document.querySelectorAll("#trace tbody tr[data-pause]").length }));
  await new Promise((resolve) => setTimeout(resolve, 500));
  const after = await heap(page);
  const perPause = after === null ? null : (after - before) / PAUSE;
  const resident = await settled(browser);

  const jump = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    const input = document.getElementById("timeline");
    input.value = "1";
    input.dispatchEvent(new Event("input", { bubbles: true }));
    const check = () => {
      const row = document.querySelector('#trace tbody tr[aria-current="true"]');
      if (document.documentElement.dataset.pause === "1" && row?.dataset.pause === "1") {
        resolve(performance.now() - started);
      } else requestAnimationFrame(check);
    };
    check();
  }));

  const csv = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    let longest = 0, last = started;
    const frame = (now) => {
      longest = Math.max(longest, now - last);
      last = now;
      if (!done) requestAnimationFrame(frame);
    };
    let done = false;
    requestAnimationFrame(frame);
    const link = document.getElementById("save-csv");
    // (the page's policy lets no fetch read the file: its Blob, as it is made)
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      URL.createObjectURL = make;
      const ms = performance.now() - started;
      done = true;
      blob.text().then((text) => resolve({ ms, longest, bytes: text.length, lines: text.split("\r\n").length - 1 }));
      return make.call(URL, blob);
    };
    link.addEventListener("click", (event) => event.preventDefault());
    link.click();
  }));
  if (seen.errors.length) throw new Error(`the page wrote errors: ${seen.errors.join("; ")}`);
  console.log(`${BROWSER}, a link to pause ${PAUSE.toLocaleString("en")} of a loop in a loop: ` +
              `${s(now - worker)} from its run's start, ${s(link)} from the link opened (compile included); ` +
              `the longest round trip through the page's thread meanwhile ${Math.round(longest)} ms ` +
              `(${Math.round(running)} ms while the run records); ` +
              `${rows} rows of the trace table in the document`);
  if (perPause !== null) console.log(`${BROWSER}, its record: ${Math.round(perPause)} bytes a pause in the page's heap`);
  if (resident !== null) {
    console.log(`${BROWSER}, the browser's processes: ${Math.round(residentBefore)} MB at pause 2, ` +
                `${Math.round(resident)} MB at pause ${PAUSE.toLocaleString("en")}: ` +
                `${Math.round(((resident - residentBefore) * 2 ** 20) / PAUSE)} bytes a pause`);
  }
  console.log(`${BROWSER}, the timeline moved to pause 1: ${Math.round(jump)} ms to it and its row`);
  console.log(`${BROWSER}, Save as CSV of ${(csv.lines - 1).toLocaleString("en")} rows: ${s(csv.ms)} to the file ` +
              `(${(csv.bytes / 1e6).toFixed(1)} MB), the longest time between frames ${Math.round(csv.longest)} ms`);
} finally {
  await close(browser);
  rmSync(folder, { recursive: true, force: true });
}
