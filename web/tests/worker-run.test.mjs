// A changed program's run in a Worker of its own
// (page/workers/program-worker.js, with page/editing/changed-program.js on
// the page's side), in a real browser, on a test page
// (program-worker.html) whose run's host and session are stand-ins that
// keep what happens.  The programs are built here, once, as
// the page builds a learner's (learner-build.mjs), so each comes with its
// stepping table, which tells where main was when a trap came.
//
//     DERET_BROWSER=chromium|firefox node --test worker-run.test.mjs
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { buildSync } from "esbuild";
import { BROWSER, WAIT, close, launch, pause } from "./browser.mjs";
import { buildPrograms } from "./learner-build.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const bundle = (entry, globalName) => buildSync({
  entryPoints: [join(web, "page", entry)], absWorkingDir: web, bundle: true, format: "iife", globalName,
  write: false, logLevel: "error",
}).outputFiles[0].text;

// Each program's lines are numbered as they are here: a trap tells the
// line main was at.
const PROGRAMS = {
  system: `#include <cstdio>
#include <ctime>
#include <unistd.h>
int main() {
    unsigned char bytes[32] = {};
    int random = getentropy(bytes, sizeof bytes) == 0;
    for (int n = 0; n < 32; n++) random += bytes[n] != 0;
    std::printf("hello\\nclock %d random %d file %d\\n", std::time(nullptr) > 1700000000, random > 8,
                std::fopen("main.cpp", "r") == nullptr);
    std::fputs("to stderr\\n", stderr);
    return 7;
}
`,
  echo: `#include <cstdio>
int main() {
    char line[100];
    while (std::fgets(line, sizeof line, stdin)) std::printf("got: %s", line);
    std::puts("end");
    return 3;
}
`,
  loop: `#include <cstdio>
void spin() {
    for (;;) {}
}
int main() {
    volatile int rounds = 0;
    std::puts("spinning");
    spin();
}
`,
  flood: `#include <cstdio>
int main() {
    volatile int rounds = 0;
    for (;;) std::fputs("0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\\n", stdout);
}
`,
  stack: `int down(int n) {
    volatile int here = n;
    return down(here + 1) + 1;
}
int main() {
    return down(0);
}
`,
  array: `void fill() {
    char big[2 << 20];
    big[0] = 1;
}
int main() {
    volatile int here = 1;
    fill();
}
`,
  far: `int main() {
    unsigned far = 0x7ffffff0;
    *reinterpret_cast<int *>(far) = 1;
}
`,
  divide: `#include <cstdio>
int main() {
    volatile int zero = 0;
    std::puts("dividing");
    int quotient = 10 / zero;
    return quotient;
}
`,
  at: `#include <vector>
int pick(int wanted) {
    std::vector<int> numbers(3);
    return numbers.at(wanted);
}
int main() {
    int wanted = 5;
    return pick(wanted);
}
`,
  abort: `#include <cstdio>
#include <cstdlib>
int main() {
    volatile int here = 1;
    std::puts("aborting");
    std::abort();
}
`,
  memory: `void grab() {
    char *block = new char[1 << 20];
    block[0] = 1;
}
int main() {
    for (int round = 0;; round++) grab();
}
`,
  malloc: `#include <cstdlib>
void grab() {
    if (!std::malloc(1 << 20)) std::abort();
}
int main() {
    for (int round = 0;; round++) grab();
}
`,
  huge: `char grab() {
    char *block = new char[1 << 30];
    return block[0];
}
int main() {
    int got = grab();
    return got;
}
`,
  trap: `int main() {
    volatile int here = 1;
    __builtin_trap();
}
`,
  steps: `#include <iostream>
int main() {
    int total = 0;
    for (int i = 1; i <= 3; i++) {
        total += i;
        std::cout << i << ' ';
    }
    std::cout << total << std::endl;
}
`,
};

const figures = {}; // measured times, printed at the end

describe(`a changed program's run in ${BROWSER}`, () => {
  const here = {};
  before(async () => {
    here.programs = await buildPrograms(PROGRAMS);
    here.worker = bundle("workers/program-worker.js");
    here.folder = mkdtempSync(join(tmpdir(), "deret-worker-run-"));
    copyFileSync(join(web, "tests", "program-worker.html"), join(here.folder, "program-worker.html"));
    here.browser = await launch();
    here.page = await here.browser.newPage();
    here.page.setDefaultTimeout(WAIT);
    here.errors = [];
    here.page.on("pageerror", (error) => here.errors.push(String(error)));
    await here.page.goto(pathToFileURL(join(here.folder, "program-worker.html")).href);
    await here.page.addScriptTag({ content: bundle("editing/changed-program.js", "deretWorkerRun") });
    await here.page.addScriptTag({ content: bundle("stepping/record.js", "deretRecord") });
  }, { timeout: 300_000 });
  after(async () => {
    if (here.browser) await close(here.browser);
    if (here.folder) rmSync(here.folder, { recursive: true, force: true });
    console.log(`${BROWSER} figures: ${JSON.stringify(figures)}`);
  });

  const start = (name, options = {}, script = here.worker) => {
    const { wasm, table } = here.programs[name];
    return here.page.evaluate((script, wasm, table, options) => harness.start(script, wasm, table, options),
                              script, Buffer.from(wasm).toString("base64"), table, options);
  };
  const current = () => here.page.evaluate(() => harness.current);
  // Until test(current) holds
  async function until(test, what) {
    for (const end = Date.now() + WAIT; Date.now() < end; await pause(10)) {
      const now = await current();
      if (test(now)) return now;
    }
    assert.fail(`never came: ${what}; ${JSON.stringify(await current()).slice(0, 2000)}`);
  }
  const ended = () => until((now) => now.result !== undefined, "the run's end");
  const waits = (count) => until((now) => now.events.filter((event) => event.waits).length >= count,
                                 `wait number ${count} for input`);
  const type = (text) => here.page.evaluate((text) => harness.type(text), text);

  test("output to the terminal, standard output counted, the clock, random numbers, no files, and the exit status",
       { timeout: 60_000 }, async () => {
    await start("system");
    const { text, result } = await ended();
    assert.equal(text, "hello\nclock 1 random 1 file 1\nto stderr\n");
    assert.deepEqual(result, { status: 7, told: null, stdoutBytes: "30" });
  });

  test("a read waits until a line is typed, and gets it; the end of input ends the reads", { timeout: 60_000 }, async () => {
    await start("echo");
    await waits(1);
    await pause(300);
    assert.equal((await current()).text, "", "the program went on without input");
    await type("a\n");
    await waits(2);
    assert.equal((await current()).text, "got: a\n");
    await type("bb\n");
    await type(null);
    const { text, result, events } = await ended();
    assert.equal(text, "got: a\ngot: bb\nend\n");
    assert.equal(result.status, 3);
    assert.deepEqual(events.filter((event) => "read" in event).map((event) => event.read), ["a\n", "bb\n", ""]);
  });

  test("Ctrl+D at the first read", { timeout: 60_000 }, async () => {
    await start("echo");
    await waits(1);
    await type(null);
    const { text, result } = await ended();
    assert.deepEqual([text, result.status], ["end\n", 3]);
  });

  test("an endless loop leaves the page answering, and ends at once when stopped", { timeout: 60_000 }, async () => {
    await start("loop");
    await until((now) => now.text === "spinning\n", "the loop's line");
    await pause(300);
    const late = await here.page.evaluate(() => harness.lateness(10));
    assert.ok(late < 100, `setTimeout came ${late} ms late while the program looped`);
    const ms = await here.page.evaluate(() => harness.stop(130));
    assert.ok(ms < 1000, `stopped in ${ms} ms`);
    assert.deepEqual((await current()).result, { status: 130, told: null, stdoutBytes: "9" });
    figures.loopStopMs = Number(ms.toFixed(1));
    figures.loopLateMs = Number(late.toFixed(1));
  });

  test("a flood of output waits for the terminal to draw it, and is dropped at once", { timeout: 60_000 }, async () => {
    await start("flood");
    await until((now) => now.written > 0, "the flood");
    const first = await current();
    await pause(2000);
    const now = await current();
    const ms = await here.page.evaluate(() => harness.stop(null));
    assert.ok(ms < 1000, `dropped in ${ms} ms`);
    assert.equal((await current()).result.status, null);
    // Never more than 8 KiB and one write (a line) ahead of what was drawn
    assert.ok(now.mostUndrawn <= 8192 + 73, `${now.mostUndrawn} bytes were written and not drawn`);
    assert.ok(now.drawnTo > 0, "nothing was drawn");
    figures.floodBytesPerSecond = Math.round((now.written - first.written) / ((now.sinceStart - first.sinceStart) / 1000));
    figures.floodMostUndrawn = now.mostUndrawn;
    figures.floodDropMs = Number(ms.toFixed(1));
  });

  // Each trap: what it is told as, the status a shell would report, the
  // line the program was at (in whichever of its own functions), and what
  // the program wrote before
  const BAD_ALLOC = "libc++abi: bad_alloc was thrown in -fno-exceptions mode\n";
  for (const [name, kind, status, line, text] of [
    ["stack", "trapStack", 139, 3, ""], // the engine's own stack ran out first
    ["array", "trapStack", 139, 3, ""], // the module's stack
    ["far", "trapOther", 132, 3, ""],
    ["divide", "trapDivide", 136, 5, "dividing\n"],
    ["at", "trapAbort", 134, 4, 'out_of_range was thrown in -fno-exceptions mode with message "vector"'],
    ["abort", "trapAbort", 134, 6, "aborting\n"],
    ["memory", "trapMemory", 134, 2, BAD_ALLOC],
    ["malloc", "trapMemory", 134, 3, ""], // abort() once malloc() found no memory
    ["huge", "trapMemory", 134, 2, BAD_ALLOC], // one block more than memory's bound
    ["trap", "trapOther", 132, 3, ""],
  ]) {
    test(`a trap: ${name}`, { timeout: 60_000 }, async () => {
      await start(name);
      const { result, events, text: written } = await ended();
      assert.deepEqual([result.status, result.told?.[0], result.told?.[1].line, result.told?.[1].status, written],
                       [status, kind, line, status, text], JSON.stringify(result));
      const end = events.at(-1).at;
      figures[`${name}Ms`] = { run: end, ...(events[0]?.wrote ? { afterOutput: end - events[0].at } : {}) };
      figures[`${name}Message`] = result.told[1].message;
    });
  }

  // main's pauses, as the Stepper makes them in the Worker: line 3, then
  // each round of the loop at 4, 5 and 6, then 8 and 9.
  const PAUSES = [
    "3 total: declaration, i: scope; held ''",
    "4 total=0, i: declaration; held ''",
    "5 total=0, i=1; held ''",
    "6 total=1, i=1; held ''",
    "4 total=1, i=1; held '1 '",
    "5 total=1, i=2; held '1 '",
  ];
  const shownPause = ({ line, variables, held }) => `${line} ${variables.map((variable) =>
    ("value" in variable ? `${variable.name}=${variable.value}` : `${variable.name}: ${variable.reason}`)).join(", ")}; held '${held}'`;

  test("a stepping run pauses where the Stepper says, waits at a pause, and has no pauses once continuing",
       { timeout: 60_000 }, async () => {
    await start("steps", { session: { hold: [2], continueAfter: 6 } });
    await until((now) => now.pauses.length === 2, "the second pause");
    await pause(300);
    assert.equal((await current()).pauses.length, 2, "the run went on from a pause held");
    await here.page.evaluate(() => harness.go());
    const { text, result, pauses } = await ended();
    assert.deepEqual(pauses.map(shownPause), PAUSES);
    assert.deepEqual([text, result.status], ["1 2 3 6\n", 0]);
  });

  test("Ctrl+C at a read and at a pause ends the run", { timeout: 60_000 }, async () => {
    await start("echo");
    await waits(1);
    assert.ok(await here.page.evaluate(() => harness.stop(130)) < 1000);
    await type("late\n"); // nothing waits for it now
    await pause(100);
    assert.deepEqual((await current()).result, { status: 130, told: null, stdoutBytes: null });
    await start("steps", { session: { hold: [1] } });
    await until((now) => now.pauses.length === 1, "the first pause");
    assert.ok(await here.page.evaluate(() => harness.stop(130)) < 1000);
    const { result, pauses, text } = await current();
    assert.deepEqual([result.status, pauses.length, text], [130, 1, ""]);
  });

  test("a browser without JSPI is told at once", { timeout: 60_000 }, async () => {
    await start("system", {}, `delete WebAssembly.Suspending;\n${here.worker}`);
    const { result } = await ended();
    assert.equal(result.error, "Unsupported: this browser cannot run a changed program: it has no jspi");
  });

  test("the page wrote no errors", () => {
    assert.deepEqual(here.errors, []);
  });
});
