// The web page as people meet it, in a real browser driven by puppeteer:
// Debian's chromium, or firefox-esr through WebDriver BiDi.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_FLOOR=floor.html \
//     DERET_SCREENSHOTS=folder node --test page.test.mjs
//
// The browser is found on PATH (chromium; firefox-esr or firefox), or named
// by CHROMIUM or FIREFOX.  The page is opened from file://, copied alone into
// an empty folder, and from a plain static server on 127.0.0.1; it must make
// no request but for itself, and write no error to the console.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const BROWSER = process.env.DERET_BROWSER ?? "chromium";
const PAGE = process.env.DERET_PAGE;
const FLOOR = process.env.DERET_FLOOR;
const SHOTS = process.env.DERET_SCREENSHOTS;
const WAIT = 30_000; // ms for anything the page does; a loaded machine is slow
const SETTLE = 1_000; // ms a waiting program is watched to see that it stays
const LOADS = 20; // of each page, interleaved, for the timing
const MAX_GZIPPED = 200_000; // bytes of the page after gzip at level 9 (zlib's)
// The page may take this many times as long as the floor to reach the wait.
// Measured here, 15 cores: Chromium 1.5 to 1.7, Firefox 1.1 to 1.25; the rest is
// room for a small, busy machine, where compiling the module weighs more.
const MAX_TIME_RATIO = 2.5;

const LINES = [
  "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT ",
  "---------------------------------------------------",
  "Dengan Loop while",
  "0 1 3 6 10 15 21 28 36 45 ",
  "Dengan Loop for",
  "0 1 3 6 10 15 21 28 36 45 ",
];
const OUTPUT_BYTES = 192; // the six lines, five newlines, as the program writes them

function which(...names) {
  for (const name of names) {
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
      if (folder && existsSync(join(folder, name))) return join(folder, name);
    }
  }
  return null;
}

async function launch() {
  const root = process.getuid?.() === 0;
  if (BROWSER === "firefox") {
    const executablePath = process.env.FIREFOX ?? which("firefox-esr", "firefox");
    assert.ok(executablePath, "no firefox-esr on PATH: install it, or set FIREFOX");
    return puppeteer.launch({ browser: "firefox", executablePath, headless: true });
  }
  const executablePath = process.env.CHROMIUM ?? which("chromium", "chromium-browser");
  assert.ok(executablePath, "no chromium on PATH: install it, or set CHROMIUM");
  return puppeteer.launch({
    browser: "chrome", executablePath, headless: true,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-quic",
           // Chromium will not start as root with its sandbox; people are not root.
           ...(root ? ["--no-sandbox"] : [])],
  });
}

// A static server that sends the files of one folder with no special
// headers, and keeps every path asked for.
function serve(folder) {
  const asked = [];
  const server = createServer((request, response) => {
    asked.push(request.url);
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname.slice(1));
    const path = join(folder, name);
    if (!/^[\w.-]+$/.test(name) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(readFileSync(path));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, asked, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// A new tab, with every request and console error it makes recorded.
async function open(browser, { phone = false } = {}) {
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

const state = (page) => page.evaluate(() => ({ ...document.documentElement.dataset }));

async function until(page, wanted) {
  await page.waitForFunction((s) => document.documentElement.dataset.state === s,
                             { timeout: WAIT, polling: 50 }, wanted)
    .catch(async () => assert.fail(`the page never reached ${wanted}: ${JSON.stringify(await state(page))}, ` +
                                   `screen ${JSON.stringify(await screen(page))}`));
}

// What the terminal shows: each row's text without its trailing blanks, and
// where the cursor stands (row, column).
function screen(page) {
  return page.evaluate(() => {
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
  });
}

const trimmed = (lines) => lines.map((line) => line.trimEnd());
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The program waits with its whole output on the screen, the cursor after
// "45 " and what was typed since.
async function checkWaiting(page, typed = "") {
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

async function stillWaiting(page) {
  await pause(SETTLE);
  assert.equal((await state(page)).state, "reading", "the program stopped waiting");
}

async function shot(page, name) {
  if (!SHOTS) return;
  const path = join(SHOTS, `${BROWSER}-${name}.png`);
  await page.screenshot({ path });
  console.log(`screenshot: ${path}`);
}

// Only the page itself was asked for.  What it carries inline, as data: URLs
// (the terminal's font, the empty icon), leaves nothing; Firefox reports
// those, and not a file:// page's own load.
function onlyItself(seen, url) {
  const asked = [...new Set(seen.requests.filter((each) => !each.startsWith("data:")))];
  assert.deepEqual(asked, BROWSER === "firefox" && url.startsWith("file:") ? [] : [url],
                   "the page asked for more than itself");
  assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
}

describe(`deret.html in ${BROWSER}`, () => {
  let browser, folder, site;

  before(async () => {
    assert.ok(PAGE && FLOOR, "DERET_PAGE and DERET_FLOOR must name the pages");
    folder = mkdtempSync(join(tmpdir(), "deret-web-"));
    copyFileSync(PAGE, join(folder, "deret.html"));
    site = await serve(folder);
    browser = await launch();
  });

  after(async () => {
    if (browser) {
      const process = browser.process();
      await Promise.race([browser.close(), new Promise((resolve) => setTimeout(resolve, WAIT).unref())]);
      process?.kill("SIGKILL");
    }
    site?.server.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test("from file://, alone in a folder: typing, Backspace, Enter", { timeout: 120_000 }, async () => {
    const url = pathToFileURL(join(folder, "deret.html")).href;
    const { page, seen } = await open(browser);
    await page.goto(url);
    await checkWaiting(page);
    assert.equal((await state(page)).runs, "1");
    const terminal = await page.evaluate(() => {
      const box = document.getElementById("terminal");
      return { lang: box.lang, canvas: box.querySelectorAll("canvas").length,
               reader: box.querySelectorAll(".xterm-accessibility").length };
    });
    assert.deepEqual(terminal, { lang: "id", canvas: 0, reader: 1 },
                     "the terminal must be marked Indonesian, drawn in the DOM, with its screen reader mode on");
    await stillWaiting(page);

    await page.keyboard.type("abc");
    await page.keyboard.press("Backspace");
    await checkWaiting(page, "ab");
    await stillWaiting(page);
    await shot(page, "typed");

    await page.keyboard.press("Enter");
    await until(page, "exited");
    let fields = await state(page);
    assert.equal(fields.exitStatus, "0");
    assert.match(await page.$eval("[role=status]", (e) => e.textContent), /ended with exit status 0\b/);
    assert.ok(await page.$eval("#again", (e) => !e.hidden && e.textContent === "Run again"));
    assert.ok(await page.$eval("#enter", (e) => e.hidden), "the Enter button stays after the end");

    // Another Enter, with nothing left to read it, changes nothing.
    await page.keyboard.press("Enter");
    await pause(SETTLE);
    fields = await state(page);
    assert.deepEqual([fields.state, fields.exitStatus, fields.runs], ["exited", "0", "1"]);
    await shot(page, "exited");
    onlyItself(seen, url);
    await page.close();
  });

  test("over a static server: Ctrl+C, Run again, pasting, reloading", { timeout: 120_000 }, async () => {
    const url = site.url + "deret.html";
    site.asked.length = 0;
    const { page, seen } = await open(browser);
    await page.goto(url);
    await checkWaiting(page);

    await page.keyboard.down("Control");
    await page.keyboard.press("KeyC");
    await page.keyboard.up("Control");
    await until(page, "exited");
    const interrupted = await state(page);
    assert.notEqual(interrupted.exitStatus, "0", "Ctrl+C must end the program with a failure status");
    assert.match(await page.$eval("[role=status]", (e) => e.textContent),
                 new RegExp(`Ctrl\\+C.*exit status ${interrupted.exitStatus}\\b`));
    await shot(page, "interrupted");

    await page.click("#again");
    await checkWaiting(page);
    assert.equal((await state(page)).runs, "2");
    // Pasted text is taken as typed text.  Firefox gives a paste event that
    // a script makes no data, so there the text is typed.
    if (BROWSER === "firefox") await page.keyboard.type("xy");
    else await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData("text/plain", "xy");
      document.querySelector("#terminal textarea")
        .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await checkWaiting(page, "xy");
    await page.keyboard.press("Enter");
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "0");

    await page.reload();
    await checkWaiting(page);
    assert.equal((await state(page)).runs, "1");
    onlyItself(seen, url);
    assert.deepEqual(site.asked, ["/deret.html", "/deret.html"], "the server was asked for more than the page");
    await page.close();
  });

  test("on a phone: no line wraps, a big Enter button that a tap presses", { timeout: 120_000 }, async () => {
    const url = site.url + "deret.html";
    const { page, seen } = await open(browser, { phone: true });
    await page.goto(url);
    await checkWaiting(page); // six rows exactly as written: none of them wrapped
    const button = await page.$("#enter");
    const box = await button.boundingBox();
    assert.ok(box && box.height >= 44, `the Enter button is ${box?.height} px tall`);
    assert.equal(await button.evaluate((e) => e.textContent), "Enter");
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 390, `the page is ${width} px wide on a 390 px screen`);
    await shot(page, "phone");
    await page.tap("#enter");
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "0");
    onlyItself(seen, url);
    await page.close();
  });

  test("keys typed before the program reads are kept for it", { timeout: 120_000 }, async () => {
    const url = site.url + "deret.html";
    const { page } = await open(browser);
    // The test holds the module back until it has typed, and notes each state.
    await page.evaluateOnNewDocument(() => {
      const compile = WebAssembly.compile;
      const held = new Promise((resolve) => { window.releaseProgram = resolve; });
      WebAssembly.compile = (bytes) => held.then(() => compile(bytes));
      window.states = [];
      new MutationObserver(() => window.states.push(document.documentElement.dataset.state))
        .observe(document, { subtree: true, attributeFilter: ["data-state"] });
    });
    await page.goto(url);
    assert.equal((await state(page)).state, "loading");
    await page.keyboard.type("q");
    await page.keyboard.press("Enter");
    await page.evaluate(() => window.releaseProgram());
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "0");
    const states = await page.evaluate(() => window.states);
    assert.ok(!states.includes("reading"), `the program waited although Enter had been typed: ${states}`);
    await page.close();
  });

  test("a browser that cannot run the module is told so", { timeout: 120_000 }, async () => {
    const broken = join(folder, "broken.html");
    const garbage = gzipSync(Buffer.from("not a WebAssembly module")).toString("base64");
    writeFileSync(broken, readFileSync(PAGE, "utf8")
      .replace(/(<script type="application\/gzip;base64" id="program">)[^<]*/, `$1${garbage}`));
    for (const [what, url, prepare] of [
      ["a module that does not compile", pathToFileURL(broken).href, null],
      ["no WebAssembly", pathToFileURL(join(folder, "deret.html")).href,
       () => { delete globalThis.WebAssembly; }],
    ]) {
      const { page } = await open(browser);
      if (prepare) await page.evaluateOnNewDocument(prepare);
      await page.goto(url);
      await until(page, "error").catch((error) => assert.fail(`${what}: ${error.message}`));
      const message = await page.$eval("[role=status]", (e) => e.textContent);
      assert.match(message, /deret could not be loaded|cannot run deret/, `${what}: ${message}`);
      await page.close();
    }
    rmSync(broken);
  });

  test("fast and small, against the floor page", { timeout: 300_000 }, async () => {
    copyFileSync(FLOOR, join(folder, "floor.html"));
    const { page } = await open(browser);
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.documentElement.dataset.state === "reading") window.readingAt ??= performance.now();
      }).observe(document, { subtree: true, attributeFilter: ["data-state"] });
    });
    const times = { page: [], floor: [] };
    for (let n = 0; n < LOADS; n++) {
      for (const name of ["page", "floor"]) {
        await page.goto(`${site.url}${name === "page" ? "deret" : "floor"}.html`);
        await page.waitForFunction(() => window.readingAt !== undefined, { timeout: WAIT });
        times[name].push(await page.evaluate(() => window.readingAt));
      }
    }
    await page.close();
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    const sizes = Object.fromEntries([["page", PAGE], ["floor", FLOOR]].map(([name, path]) => {
      const bytes = readFileSync(path);
      return [name, { raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length }];
    }));
    const ratio = median(times.page) / median(times.floor);
    console.log(`${BROWSER}: to data-state=reading, median of ${LOADS}: page ${median(times.page).toFixed(0)} ms, ` +
                `floor ${median(times.floor).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);
    console.log(`bytes: page ${sizes.page.raw} (${sizes.page.gzipped} after gzip at level 9), ` +
                `floor ${sizes.floor.raw} (${sizes.floor.gzipped}), ratio ` +
                `${(sizes.page.raw / sizes.floor.raw).toFixed(2)} (${(sizes.page.gzipped / sizes.floor.gzipped).toFixed(2)})`);
    assert.ok(sizes.page.gzipped <= MAX_GZIPPED, `the page is ${sizes.page.gzipped} bytes after gzip`);
    assert.ok(ratio < MAX_TIME_RATIO, `the page takes ${ratio.toFixed(2)} times as long as the floor`);
    rmSync(join(folder, "floor.html"));
  });
});
