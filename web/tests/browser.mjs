// What the browser tests share: the browser, driven by puppeteer (Debian's
// chromium, or firefox-esr through WebDriver BiDi), found on PATH or named by
// CHROMIUM or FIREFOX; a static server; and what the page shows and keeps.
import { after, before } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import axe from "axe-core";
import fc from "fast-check";
import puppeteer from "puppeteer-core";

export const BROWSER = process.env.DERET_BROWSER ?? "chromium";
export const PAGE = process.env.DERET_PAGE;
export const SHOTS = process.env.DERET_SCREENSHOTS;
export const WAIT = 30_000; // ms for anything the page does; a loaded machine is slow
export const SETTLE = 1_000; // ms a waiting program is watched to see that it stays

export const LINES = [
  "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT ",
  "---------------------------------------------------",
  "Dengan Loop while",
  "0 1 3 6 10 15 21 28 36 45 ",
  "Dengan Loop for",
  "0 1 3 6 10 15 21 28 36 45 ",
];
export const OUTPUT_BYTES = 192; // the six lines, five newlines, as the program writes them

export function which(...names) {
  for (const name of names) {
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
      if (folder && existsSync(join(folder, name))) return join(folder, name);
    }
  }
  return null;
}

// With dark, Firefox shows pages in its dark colour scheme (which it cannot
// be told later: puppeteer switches the scheme of a page in Chromium only).
// With language (such as "id"), the browser asks pages for that language.
// Each browser keeps its profile and its temporary files in a folder of its
// own, which close() removes: a browser that has to be killed (a busy
// machine may keep it from closing in time) leaves its singleton folder
// behind in the temporary folder it was given.
const scratch = new WeakMap(); // a browser's folder
export async function launch({ dark = false, language = null } = {}) {
  const root = process.getuid?.() === 0;
  const folder = mkdtempSync(join(tmpdir(), "deret-browser-"));
  const own = { userDataDir: join(folder, "profile"), env: { ...process.env, TMPDIR: folder } };
  let browser;
  try {
    browser = await (BROWSER === "firefox" ? launchFirefox(own, dark, language) : launchChromium(own, root, language));
  } catch (error) {
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
  scratch.set(browser, folder);
  return browser;
}

function launchFirefox(own, dark, language) {
  const executablePath = process.env.FIREFOX ?? which("firefox-esr", "firefox");
  assert.ok(executablePath, "no firefox-esr on PATH: install it, or set FIREFOX");
  const prefs = {
    ...(dark ? { "layout.css.prefers-color-scheme.content-override": 0 } : {}),
    ...(language ? { "intl.accept_languages": language, "intl.locale.requested": language } : {}),
  };
  return puppeteer.launch({ browser: "firefox", executablePath, headless: true, extraPrefsFirefox: prefs, ...own });
}

function launchChromium(own, root, language) {
  const executablePath = process.env.CHROMIUM ?? which("chromium", "chromium-browser");
  assert.ok(executablePath, "no chromium on PATH: install it, or set CHROMIUM");
  return puppeteer.launch({
    browser: "chrome", executablePath, headless: true, ...own,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-quic",
           // Chromium will not start as root with its sandbox; people are not root.
           ...(root ? ["--no-sandbox"] : []),
           ...(language ? [`--lang=${language}`, `--accept-lang=${language}`] : [])],
  });
}

// A static server that sends the files of one folder with no special
// headers, and keeps every path asked for.
export function serve(folder) {
  const asked = [];
  const server = createServer((request, response) => {
    asked.push(request.url);
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname.slice(1));
    const path = join(folder, name);
    if (!/^[\w.-]+$/.test(name) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    const type = name.endsWith(".css") ? "text/css; charset=utf-8" : "text/html; charset=utf-8";
    response.writeHead(200, { "Content-Type": type });
    response.end(readFileSync(path));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, asked, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// A new tab (of a browser, or of one of its contexts), with every request
// and console error it makes recorded.
export async function open(browser, { phone = false } = {}) {
  const page = await browser.newPage();
  const seen = { requests: [], errors: [] };
  page.on("request", (request) => seen.requests.push(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error") seen.errors.push(message.text());
  });
  page.on("pageerror", (error) => seen.errors.push(String(error)));
  if (phone) {
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: BROWSER !== "firefox" });
  } else {
    await page.setViewport({ width: 1000, height: 700 });
  }
  return { page, seen };
}

// From the next load on, the page's module is held back until release(page),
// so that the page can be seen, and typed into, while it loads.
export function holdProgram(page) {
  return page.evaluateOnNewDocument(() => {
    const held = new Promise((resolve) => { window.releaseProgram = resolve; });
    for (const name of ["compile", "compileStreaming"]) {
      const compile = WebAssembly[name];
      WebAssembly[name] = (source) => held.then(() => compile(source));
    }
  });
}
export const release = (page) => page.evaluate(() => window.releaseProgram());

export const state = (page) => page.evaluate(() => ({ ...document.documentElement.dataset }));
// The line under the terminal: what the page says it is doing, or why it failed.
export const said = (page) => page.evaluate(() => document.getElementById("status")?.textContent ?? null);

export async function until(page, wanted, timeout = WAIT) {
  await page.waitForFunction((s) => document.documentElement.dataset.state === s,
                             { timeout, polling: 50 }, wanted)
    .catch(async () => assert.fail(`the page never reached ${wanted}: ${JSON.stringify(await state(page))}, ` +
                                   `status ${JSON.stringify(await said(page))}, screen ${JSON.stringify(await screen(page))}`));
}

// What the terminal shows: each row's text without its trailing blanks, and
// where the cursor stands (row, column).  Run in the page.
function readScreen() {
  const rows = [...document.querySelectorAll("#terminal .xterm-rows > div")];
  let cursor = null;
  const text = rows.map((row, y) => {
    let line = "";
    for (const cell of row.childNodes) {
      if (cell.nodeType === 1 && cell.classList.contains("xterm-cursor")) cursor = [y, line.length];
      line += cell.textContent;
    }
    return line.replace(/\u00a0/g, " ");
  });
  while (text.length && !text[text.length - 1].trim()) text.pop();
  return { rows: text.map((line) => line.trimEnd()), cursor };
}

export const screen = (page) => page.evaluate(readScreen);

// From the next load on, what the terminal shows at the very moment that
// data-state first becomes wanted, before anything else runs: a page that
// says "reading" must have drawn the program's lines by then.  Read it with
// screenAt(page).
export function watchScreen(page, wanted) {
  function watch(readScreen, wanted) {
    new MutationObserver((changes, observer) => {
      if (document.documentElement?.dataset.state !== wanted) return;
      window.screenAtState = readScreen();
      observer.disconnect();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-state"] });
  }
  return page.evaluateOnNewDocument(`(${watch})(${readScreen}, ${JSON.stringify(wanted)})`);
}
export const screenAt = (page) => page.evaluate(() => window.screenAtState ?? null);

export const trimmed = (lines) => lines.map((line) => line.trimEnd());
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The program waits with its whole output on the screen, the cursor after
// "45 " and what was typed since.
export async function checkWaiting(page, typed = "") {
  await until(page, "reading");
  const lines = [...LINES];
  lines[5] += typed;
  let shown = await screen(page);
  for (const end = Date.now() + WAIT; Date.now() < end && shown.cursor?.[1] !== lines[5].length;) {
    await pause(50); // until the terminal has drawn the keys typed
    shown = await screen(page);
  }
  assert.deepEqual(shown.rows, trimmed(lines));
  assert.deepEqual(shown.cursor, [5, lines[5].length], "the cursor is not right after the last line");
  const fields = await state(page);
  assert.equal(fields.stdoutBytes, String(OUTPUT_BYTES));
}

// The source and the notices come into the page just after the frame in
// which the program first waits, ends or fails: a test may see that first.
export async function untilLater(page) {
  await page.waitForSelector("#notices", { timeout: WAIT })
    .catch(() => assert.fail("the source and the notices never came into the page"));
}

// Until nothing moves: the page's scroll, and the element's box where a
// selector names one, stay the same over two frames.  A click before then
// could land beside what it aims at.
export async function still(page, selector = null) {
  await page.waitForFunction(async (selector) => {
    const where = () => JSON.stringify([scrollX, scrollY, selector && document.querySelector(selector)?.getBoundingClientRect()]);
    const first = where();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return where() === first;
  }, { timeout: WAIT, polling: 50 }, selector)
    .catch(() => assert.fail(`the page never stopped moving${selector ? ` at ${selector}` : ""}`));
}

export async function clickStill(page, selector) {
  await still(page, selector);
  await page.click(selector);
}

export const scrolled = (page) => page.evaluate(() => [scrollX, scrollY]);

// axe-core's violations on the page as it is now, each as "rule: where":
// its default rules and its WCAG 2.2 AA ones, which it runs only when asked
// (target-size: 24 by 24 CSS pixels for every control).
export const AXE_VERSION = axe.version;
export async function audit(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axe.source);
  return page.evaluate(async () => {
    const rules = Object.fromEntries(window.axe.getRules(["wcag22aa"]).map(({ ruleId }) => [ruleId, { enabled: true }]));
    const result = await window.axe.run(document, { resultTypes: ["violations"], rules });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
}

export async function stillWaiting(page) {
  await pause(SETTLE);
  assert.equal((await state(page)).state, "reading", "the program stopped waiting");
}

export async function shot(page, name) {
  if (!SHOTS) return;
  const path = join(SHOTS, `${BROWSER}-${name}.png`);
  await page.screenshot({ path });
  console.log(`screenshot: ${path}`);
}

// Only the page itself was asked for.  What it carries inline, as data: URLs
// (the terminal's font, the empty icon), leaves nothing; Firefox reports
// those, and not a file:// page's own load.
export function onlyItself(seen, url) {
  const asked = [...new Set(seen.requests.filter((each) => !each.startsWith("data:")))];
  assert.deepEqual(asked, BROWSER === "firefox" && url.startsWith("file:") ? [] : [url],
                   "the page asked for more than itself");
  assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
}

// Closes the browser, or kills it if it does not close.
export async function close(browser) {
  const process = browser.process();
  await Promise.race([browser.close(), new Promise((resolve) => setTimeout(resolve, WAIT).unref())]);
  if (process && process.exitCode === null && process.signalCode === null) {
    const ended = new Promise((resolve) => process.once("exit", resolve));
    process.kill("SIGKILL");
    await ended;
  }
  rmSync(scratch.get(browser), { recursive: true, force: true });
}

// For one test file: an empty folder holding a copy of the page alone, a
// static server for it, and the browser; all of them gone at the end.
export function session() {
  const here = {};
  before(async () => {
    assert.ok(PAGE, "DERET_PAGE must name the page");
    here.folder = mkdtempSync(join(tmpdir(), "deret-web-"));
    copyFileSync(PAGE, join(here.folder, "deret.html"));
    here.site = await serve(here.folder);
    here.browser = await launch();
  });
  after(async () => {
    if (here.browser) await close(here.browser);
    here.site?.server.close();
    if (here.folder) rmSync(here.folder, { recursive: true, force: true });
  });
  return here;
}

// Text pasted into the terminal.  Firefox gives a paste event that a script
// makes no data, so the event brings its text along itself.
export function paste(page, text) {
  return page.evaluate((text) => {
    const event = new Event("paste", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "clipboardData", { value: { getData: () => text } });
    document.querySelector("#terminal textarea").dispatchEvent(event);
  }, text);
}

// A key with Control held: press(page, "KeyC") is Ctrl+C.
export async function press(page, code) {
  await page.keyboard.down("Control");
  await page.keyboard.press(code);
  await page.keyboard.up("Control");
}

// ms a random case waits for the page: less than WAIT, so that shrinking a
// failure, which runs many failing cases, ends in minutes
export const CASE_WAIT = 10_000;
// ms spent shrinking a failure, from when it is first seen; the shortest
// sequence found by then is the one told
const SHRINK_FOR = 180_000;

// Checks property on random cases of arbitrary with fast-check: runs of
// them, or DERET_FC_RUNS; the cases of the seed DERET_FC_SEED; or the one
// case that DERET_FC_REPLAY=seed:path names, alone.  A failure is shrunk
// for at most SHRINK_FOR, then told with the DERET_FC_REPLAY that replays it.
export async function checkRandom(arbitrary, runs, property) {
  const [seed, path] = (process.env.DERET_FC_REPLAY ?? process.env.DERET_FC_SEED ?? "").split(/:(.*)/);
  let failed = null; // when the first failure came
  const details = await fc.check(fc.asyncProperty(arbitrary, async (value) => {
    fc.pre(failed === null || Date.now() - failed < SHRINK_FOR); // done shrinking
    try {
      await property(value);
    } catch (error) {
      failed ??= Date.now();
      throw error;
    }
  }), { numRuns: Number(process.env.DERET_FC_RUNS ?? runs), seed: seed ? Number(seed) : undefined,
        path: path || undefined, endOnFailure: Boolean(path), verbose: 1, includeErrorInReport: true });
  if (details.failed) {
    assert.fail(`${fc.defaultReportMessage(details)}\n` +
                `Replay this case alone: DERET_FC_REPLAY=${details.seed}:${details.counterexamplePath}`);
  }
}

// The resident memory of the browser's processes, in MB (Linux).
export function memory(browser) {
  const pid = browser.process()?.pid;
  if (!pid) return null;
  const all = [pid];
  for (let n = 0; n < all.length; n += 1) {
    try {
      // each thread's children: Firefox starts its content processes from another thread than its first
      for (const thread of readdirSync(`/proc/${all[n]}/task`)) {
        const children = readFileSync(`/proc/${all[n]}/task/${thread}/children`, "utf8").trim();
        if (children) all.push(...children.split(/\s+/).map(Number));
      }
    } catch {
      // gone meanwhile
    }
  }
  let kb = 0;
  for (const one of all) {
    try {
      kb += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${one}/status`, "utf8"))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}
