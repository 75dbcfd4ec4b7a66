// Runs three compiled programs in program.html, opened from file:// in one
// browser (DERET_BROWSER=chromium or firefox), with the Worker's reads of
// standard input waiting by JSPI and by Asyncify in turn; checks what each
// wrote and prints the figures as JSON:
//
//     DERET_BROWSER=firefox node tools/clang-spike/run-program.mjs [SCREENSHOT.png]
//
// deret's own main.cpp (waits for one key), a program that echoes each line
// until the end of input, and an endless loop that the page ends with
// worker.terminate(): the browser's processor time after that shows
// whether it really ended.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { buildSync } from "esbuild";
import { runClang } from "@yowasp/clang";
import { BROWSER, LINES, close, launch, pause } from "../../tests/browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const WAIT = 60_000; // ms for anything the page or the program does
const say = (line) => process.stderr.write(`${line}\n`);
const shotPath = process.argv[2];

const PROGRAMS = {
  main: readFileSync(join(here, "../../../src/main.cpp"), "utf8"),
  echo: `#include <iostream>
#include <string>
int main() {
    std::string line;
    while (std::getline(std::cin, line)) std::cout << "got: " << line << std::endl;
    return 3;
}
`,
  loop: `int main() {
    volatile unsigned n = 0;
    for (;;) ++n;
}
`,
};
const quiet = { stdout: null, stderr: (bytes) => bytes && process.stderr.write(bytes) };
async function build(source) {
  const { "main.o": object } = await runClang(
    ["clang++", "-O0", "-g", "-fno-exceptions", "-std=c++17", "-c", "main.cpp", "-o", "main.o"], { "main.cpp": source }, quiet);
  const { "main.wasm": wasm } = await runClang(
    ["clang++", "-Wl,--stack-first", "-Wl,-z,stack-size=1048576", "-Wl,--max-memory=16777216", "main.o", "-o", "main.wasm"],
    { "main.o": object }, quiet);
  return Buffer.from(wasm).toString("base64");
}

// The processor time of each thread of the browser's processes, in ms, by
// "pid/tid name"
function threads(pid) {
  const times = {};
  for (const each of family(pid)) {
    let tasks = [];
    try { tasks = readdirSync(`/proc/${each}/task`); } catch { continue; }
    for (const task of tasks) {
      try {
        const stat = readFileSync(`/proc/${each}/task/${task}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const fields = stat.slice(stat.lastIndexOf(") ") + 2).split(" ");
        times[`${each}/${task} ${name}`] = (Number(fields[11]) + Number(fields[12])) * 10;
      } catch { /* gone */ }
    }
  }
  return times;
}
// The threads that took more than a tenth of the time between two readings
function busy(before, after, ms) {
  return Object.fromEntries(Object.entries(after).filter(([key, time]) => time - (before[key] ?? 0) > ms / 10)
    .map(([key, time]) => [key.split(" ").slice(1).join(" "), time - (before[key] ?? 0)]));
}

// The browser's process and every process under it
function family(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch { /* gone meanwhile */ }
  }
  const all = [];
  for (const queue = [pid]; queue.length;) {
    const each = queue.pop();
    all.push(each);
    queue.push(...(children.get(each) ?? []));
  }
  return all;
}

// The processor time the browser and every process under it have taken, in ms
function cpu(pid) {
  const children = new Map();
  const stats = new Map();
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ");
      children.set(Number(fields[1]), [...(children.get(Number(fields[1])) ?? []), Number(entry)]);
      stats.set(Number(entry), Number(fields[11]) + Number(fields[12])); // utime + stime, in ticks
    } catch { /* gone meanwhile */ }
  }
  let ticks = 0;
  for (const queue = [pid]; queue.length;) {
    const each = queue.pop();
    ticks += stats.get(each) ?? 0;
    queue.push(...(children.get(each) ?? []));
  }
  return ticks * 10; // 100 ticks a second
}

// A file:// page in Chromium cannot start a module Worker from a blob: URL
// (its error event says nothing), so both Workers are classic scripts.
// binaryen's npm build is a module that ends in a top-level await of its
// instance; here that becomes self.binaryenReady, awaited before use.
function classic(contents, globalName) {
  return buildSync({
    stdin: { contents, resolveDir: join(here, "../..") }, bundle: true, write: false, format: "iife", globalName,
    platform: "browser", external: ["node:*"], logLevel: "error",
    define: { "import.meta.url": '"file:///binaryen/"' },
  }).outputFiles[0].text;
}
const binaryenSource = readFileSync(join(here, "../../node_modules/binaryen/index.js"), "utf8")
  .replace(/var (\w+)=await (\w+)\(\),(\$?\w+)=\1;export\{\3 as default\};\s*$/, "self.binaryenReady=$2();");
assert.ok(binaryenSource.includes("self.binaryenReady"), "binaryen's build no longer ends as it did");
const programWorker = readFileSync(join(here, "program-worker.js"), "utf8");
const workers = {
  jspi: { source: programWorker, type: "classic" },
  asyncify: {
    source: [classic(binaryenSource), classic('export * from "asyncify-wasm";', "Asyncify"), programWorker].join("\n"),
    type: "classic",
  },
};
const figures = {
  browser: BROWSER,
  asyncifyWorkerBytes: workers.asyncify.source.length,
  asyncifyWorkerGzip: gzipSync(workers.asyncify.source, { level: 9 }).length,
};

await runClang(null, {}, { fetchProgress: () => {} }); // loaded once, quietly
const built = {};
for (const [name, source] of Object.entries(PROGRAMS)) built[name] = await build(source);

const folder = mkdtempSync(join(tmpdir(), "deret-program-spike-"));
let browser = null;
try {
  copyFileSync(join(here, "program.html"), join(folder, "program.html"));
  browser = await launch();
  const page = await browser.newPage();
  page.setDefaultTimeout(WAIT);
  page.on("console", (message) => message.type() === "error" && say(`console: ${message.text().slice(0, 300)}`));
  await page.goto(pathToFileURL(join(folder, "program.html")).href);
  const pid = browser.process().pid;
  const event = (test) => page.waitForFunction(test, { timeout: WAIT, polling: 10 })
    .then((handle) => handle.jsonValue())
    .catch(async () => assert.fail(`never came: ${test}; events ${JSON.stringify(await page.evaluate(() => events))}`));
  const text = () => page.evaluate(() => events.filter((e) => e.out === 1).map((e) => e.text).join(""));
  const start = (mode, name) => page.evaluate((worker, wasm, mode) => spike.start(worker.source, worker.type, wasm, mode),
                                              workers[mode], built[name], mode);

  // Whether a Worker from a blob: URL starts here, as a classic script and as a module
  figures.blobWorker = {};
  for (const type of ["classic", "module"]) {
    figures.blobWorker[type] = await page.evaluate((type) => new Promise((resolve) => {
      const worker = new Worker(URL.createObjectURL(new Blob(["postMessage(1)"], { type: "text/javascript" })), { type });
      worker.onmessage = () => resolve("started");
      worker.onerror = (event) => resolve(`failed: ${event.message}`);
      setTimeout(() => resolve("nothing within 10 s"), 10_000);
    }), type);
  }
  for (const mode of ["jspi", "asyncify"]) {
    const run = {};
    say(`${BROWSER} ${mode}`);
    // deret itself: its six lines, a wait, one key, status 0
    await start(mode, "main");
    run.mainWaits = Math.round(await event("events.find((e) => e.reading)?.at"));
    assert.equal(await text(), LINES.join("\n"), `${mode}: deret's lines`);
    await page.evaluate(() => spike.send("x\n"));
    const ended = await event("events.find((e) => e.exit !== undefined || e.failed)");
    assert.equal(ended.exit, 0, `${mode}: ${JSON.stringify(ended)}`);
    run.main = ended.times;
    if (shotPath && mode === "jspi") await page.screenshot({ path: shotPath });

    say("echo");
    // Each line echoed as it comes, until the end of input; its own status
    await start(mode, "echo");
    await event("events.find((e) => e.reading)");
    const sent = await page.evaluate(() => { spike.send("a\n"); return performance.now(); });
    await event("events.some((e) => e.text === 'got: a\\n') && events.filter((e) => e.reading).length >= 2");
    run.echoRoundTrip = Math.round(await page.evaluate((sent) => performance.now() - sent, sent));
    await page.evaluate(() => { spike.send("bb\n"); spike.send("c"); spike.send(null); });
    const echoed = await event("events.find((e) => e.exit !== undefined || e.failed)");
    assert.equal(echoed.exit, 3, `${mode}: ${JSON.stringify(echoed)}`);
    assert.equal(await text(), "got: a\ngot: bb\ngot: c\n", `${mode}: the echoed lines`);

    say("loop");
    // An endless loop: a second of it, then terminate() and a second after
    let before = cpu(pid);
    await pause(1000);
    run.idleCpuMsPerSecond = cpu(pid) - before;
    await start(mode, "loop");
    await event("events.length === 0 && performance.now() > 0");
    await pause(500);
    before = cpu(pid);
    let each = threads(pid);
    await pause(1000);
    run.loopCpuMsPerSecond = cpu(pid) - before;
    run.loopBusy = busy(each, threads(pid), 1000);
    run.terminateMs = Number((await page.evaluate(() => spike.stop())).toFixed(2));
    run.afterTerminate = [];
    for (let second = 0; second < 3; second += 1) {
      before = cpu(pid);
      each = threads(pid);
      await pause(1000);
      run.afterTerminate.push({ cpuMs: cpu(pid) - before, busy: busy(each, threads(pid), 1000) });
    }
    figures[mode] = run;
  }
} finally {
  if (browser) await close(browser);
  rmSync(folder, { recursive: true, force: true });
}
console.log(JSON.stringify(figures, null, 1));
