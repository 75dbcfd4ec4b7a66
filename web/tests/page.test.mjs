// The web page as people meet it, in a real browser driven by puppeteer:
// Debian's chromium, or firefox-esr through WebDriver BiDi.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_FLOOR=floor.html \
//     DERET_SOURCE=src/main.cpp DERET_SCREENSHOTS=folder node --test page.test.mjs
//
// The browser is found on PATH (chromium; firefox-esr or firefox), or named
// by CHROMIUM or FIREFOX.  The page is opened from file://, copied alone into
// an empty folder, and from a plain static server on 127.0.0.1; it must make
// no request but for itself, and write no error to the console.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import {
  AXE_VERSION, BROWSER, LINES, PAGE, SETTLE, WAIT, audit, checkWaiting, close, holdProgram, launch, onlyItself, open, paste, pause, press, release, screen,
  screenAt, session, shot, state, stillWaiting, trimmed, until, untilLater, watchScreen,
} from "./browser.mjs";

const FLOOR = process.env.DERET_FLOOR;
const SOURCE = readFileSync(process.env.DERET_SOURCE); // the page shows and saves this file
const LOADS = 20; // of each page, in turn, for the timing, at each speed
// Chromium also runs the loads with its processor slowed as a cheap phone's
// is (DevTools' CPU throttling); Firefox offers no such thing.
const SLOWDOWNS = BROWSER === "chromium" ? [1, 4] : [1];
const MAX_GZIPPED = 195_000; // bytes of the page after gzip at level 9 (zlib's)
// The page may take this many times as long as the floor to reach the wait,
// and to its first paint (first-contentful-paint, as the browser reports
// it).  Chosen from seven runs in each browser pinned to 2 cores (taskset
// -c 0,1): to the wait at most 1.34 (Chromium 1.07 to 1.23 at full speed,
// 1.15 to 1.34 slowed 4 times; Firefox 1.18 to 1.33), first paint at most
// 1.30 (Chromium 1.05 to 1.27 at full speed, 0.75 to 0.93 slowed; Firefox
// 1.09 to 1.30).  The same page moves that much from run to run with what
// else the machine does.  The page as it was before (its module
// decompressed and compiled only after its script had made the terminal,
// its source and notices read with the document) measured 1.66 to 1.96 in
// Chromium there; a first paint that waits for the module measured 1.4.
// What is left above the highest is room for a small, busy machine.
const MAX_TIME_RATIO = 1.6;
const MAX_PAINT_RATIO = 1.35;
// A page drawn one frame after the floor (at 60 Hz) passes either way: on a
// fast machine, where the floor takes some 30 to 50 ms, that one frame is
// already 1.3 to 1.5 times the floor's time.
const FRAME = 1000 / 60; // ms

describe(`deret.html in ${BROWSER}`, () => {
  const here = session();

  test("the page says that the program waits only once its lines are drawn", { timeout: 60_000 }, async () => {
    const { page, seen } = await open(here.browser);
    await watchScreen(page, "reading");
    await page.goto(here.site.url + "deret.html");
    await until(page, "reading");
    assert.deepEqual(await screenAt(page), { rows: trimmed(LINES), cursor: [5, LINES[5].length] },
                     "the screen when data-state became reading");
    onlyItself(seen, here.site.url + "deret.html");
    await page.close();
  });

  test("from file://, alone in a folder: typing, Backspace, Enter, typing after the end", { timeout: 120_000 }, async () => {
    const url = pathToFileURL(join(here.folder, "deret.html")).href;
    const { page, seen } = await open(here.browser);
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

    // Keys typed after the end, with nothing left to read them, change
    // nothing, on the screen or for the next run.
    const ended = await screen(page);
    await page.keyboard.press("Enter");
    await page.keyboard.type("ab");
    await pause(SETTLE);
    fields = await state(page);
    assert.deepEqual([fields.state, fields.exitStatus, fields.runs], ["exited", "0", "1"]);
    assert.deepEqual(await screen(page), ended, "keys typed after the end reached the terminal");
    await shot(page, "exited");
    await page.click("#again");
    await checkWaiting(page);
    await page.keyboard.press("Backspace"); // with nothing typed in this run, erases nothing
    await stillWaiting(page); // time for the terminal to draw whatever it erased
    await checkWaiting(page);
    onlyItself(seen, url);
    await page.close();
  });

  test("over a static server: Ctrl+C, Run again, pasting, reloading", { timeout: 120_000 }, async () => {
    const url = here.site.url + "deret.html";
    here.site.asked.length = 0;
    const { page, seen } = await open(here.browser);
    await page.goto(url);
    await checkWaiting(page);

    await press(page, "KeyC");
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "130", "Ctrl+C must end the program as SIGINT does");
    assert.match(await page.$eval("[role=status]", (e) => e.textContent), /Ctrl\+C.*exit status 130\b/);
    await shot(page, "interrupted");

    await page.click("#again");
    await checkWaiting(page);
    assert.equal((await state(page)).runs, "2");
    await paste(page, "xy"); // taken as typed text
    await checkWaiting(page, "xy");
    // A line longer than one read of standard input: the program reads
    // only its start, and what it leaves never reaches the next run.
    // Nor does a line begun after the one that ended it.
    await paste(page, "z".repeat(1998) + "\rw");
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "0");
    await page.click("#again");
    await checkWaiting(page);
    await stillWaiting(page);
    await page.keyboard.press("Backspace"); // with nothing typed in this run, erases nothing
    await stillWaiting(page); // time for the terminal to draw whatever it erased
    await checkWaiting(page);
    assert.equal((await state(page)).runs, "3");

    await page.reload();
    await checkWaiting(page);
    assert.equal((await state(page)).runs, "1");
    onlyItself(seen, url);
    assert.deepEqual(here.site.asked, ["/deret.html", "/deret.html"], "the server was asked for more than the page");
    await page.close();
  });

  test("on a phone: no line wraps, a big Enter button that a tap presses", { timeout: 120_000 }, async () => {
    const url = here.site.url + "deret.html";
    const { page, seen } = await open(here.browser, { phone: true });
    await page.goto(url);
    await checkWaiting(page); // six rows exactly as written: none of them wrapped
    await untilLater(page);
    const button = await page.$("#enter");
    const box = await button.boundingBox();
    assert.ok(box && box.height >= 44, `the Enter button is ${box?.height} px tall`);
    assert.equal(await button.evaluate((e) => e.textContent), "Enter");
    let width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 390, `the page is ${width} px wide on a 390 px screen`);
    await shot(page, "phone");
    // The source starts closed here; opened, its long lines scroll inside it.
    assert.equal(await page.$eval("#source", (e) => e.open), false, "the source is open on a phone");
    // Edit the program stands in sight all the same, outside the closed source.
    const edit = await (await page.$("#edit")).boundingBox();
    assert.ok(edit && edit.height >= 44 && edit.x + edit.width <= 390, `Edit the program in sight: ${JSON.stringify(edit)}`);
    // Closed, its summary stands right above the notices': each must still
    // be a target a finger can hit.
    assert.deepEqual(await audit(page), [], "axe-core, on a phone");
    await page.$eval("#source", (e) => { e.open = true; });
    width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 390, `with the source open, the page is ${width} px wide on a 390 px screen`);
    await page.$eval("#source", (e) => e.scrollIntoView());
    await shot(page, "phone-source");
    await page.$eval("#terminal", (e) => e.scrollIntoView());
    await page.tap("#enter");
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "0");
    // Stop, where no Ctrl key is: it ends the program as Ctrl+C does, and
    // Run again has the focus.
    await page.tap("#again");
    await checkWaiting(page);
    const stop = await (await page.$("#stop")).boundingBox();
    assert.ok(stop && stop.height >= 44 && stop.x + stop.width <= 390, `Stop in sight: ${JSON.stringify(stop)}`);
    await page.tap("#stop");
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "130");
    assert.equal(await page.$eval("[role=status]", (e) => e.textContent),
                 "deret was interrupted with Ctrl+C and ended with exit status 130.");
    assert.deepEqual(await page.evaluate(() => [document.activeElement?.id, document.getElementById("stop").hidden]),
                     ["again", true]);
    onlyItself(seen, url);
    await page.close();
  });

  test("the program's source: the very file, to read and to save", { timeout: 120_000 }, async () => {
    const { page, seen } = await open(here.browser);
    const url = here.site.url + "deret.html";
    await page.goto(url);
    await checkWaiting(page);
    await untilLater(page);
    const shown = await page.evaluate(() => ({
      open: document.getElementById("source").open,
      text: document.getElementById("code").textContent,
      href: document.getElementById("save").href,
      name: document.getElementById("save").download,
    }));
    assert.equal(shown.open, true, "the source is closed on a wide screen");
    assert.equal(shown.text, SOURCE.toString("utf8"), "the listing is not src/main.cpp as it stands");
    assert.equal(shown.name, "main.cpp");
    assert.deepEqual(Buffer.from(shown.href.replace(/^data:[^,]*;base64,/, ""), "base64"), SOURCE);
    if (BROWSER === "chromium") {
      // Saved for real, as the browser saves a download.
      const saved = mkdtempSync(join(here.folder, "saved-"));
      const cdp = await page.createCDPSession();
      await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: saved });
      await page.click("#save");
      const file = join(saved, "main.cpp");
      for (const end = Date.now() + WAIT; Date.now() < end && !existsSync(file);) await pause(50);
      assert.ok(existsSync(file), "clicking the link saved no main.cpp");
      assert.deepEqual(readFileSync(file), SOURCE, "the saved main.cpp is not src/main.cpp");
      await cdp.detach();
    }
    await checkWaiting(page); // the program is still waiting, untouched
    onlyItself(seen, url);
    await page.close();
  });

  test("no accessibility violation, in the light and the dark", { timeout: 120_000 }, async () => {
    const url = here.site.url + "deret.html";
    for (const scheme of ["light", "dark"]) {
      // Firefox takes its colour scheme at its start only.
      const dark = scheme === "dark" && BROWSER === "firefox" ? await launch({ dark: true }) : null;
      try {
        const { page, seen } = await open(dark ?? here.browser);
        if (BROWSER === "chromium") await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        await page.goto(url);
        assert.equal(await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), scheme === "dark");
        await checkWaiting(page);
        await untilLater(page);
        for (const moment of ["waiting", "ended"]) {
          if (moment === "ended") {
            await page.keyboard.press("Enter");
            await until(page, "exited");
          }
          assert.deepEqual(await audit(page), [], `axe-core, ${scheme}, ${moment}`);
          console.log(`axe-core ${AXE_VERSION}, ${scheme}, ${moment}: no violation`);
        }
        await shot(page, `${scheme}-ended`);
        assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
        await page.close();
      } finally {
        if (dark) await close(dark);
      }
    }
  });

  // What the page says in each language, written out: the browser's
  // language picks it; one that the page does not have gets English.
  const SAID = {
    id: { lang: "id", intro: /^Program konsol kecil dengan teks berbahasa Indonesia: /,
          loading: "Memuat deret…", again: "Jalankan lagi", source: "Kode sumber program: src/main.cpp",
          notices: "Lisensi kode di halaman ini", languages: "Bahasa halaman ini",
          exited: "deret telah selesai dengan status keluar 0.",
          interrupted: "deret dihentikan dengan Ctrl+C dan selesai dengan status keluar 130." },
    en: { lang: "en", intro: /^A small console program with Indonesian texts: /,
          loading: "Loading deret…", again: "Run again", source: "The program's source: src/main.cpp",
          notices: "Licences of the code in this page", languages: "Language of this page",
          exited: "deret has ended with exit status 0.",
          interrupted: "deret was interrupted with Ctrl+C and ended with exit status 130." },
  };
  const said = (page) => page.evaluate(() => ({
    lang: document.documentElement.lang,
    intro: document.querySelector("main > p").textContent,
    status: document.getElementById("status").textContent,
    again: document.getElementById("again").textContent,
    // The source and the notices are put in the page once the program waits.
    source: document.querySelector("#source summary")?.textContent ?? null,
    notices: document.querySelector("#notices summary")?.textContent ?? null,
    languages: document.querySelector("nav.languages").getAttribute("aria-label"),
    pressed: [...document.querySelectorAll("nav.languages button")]
      .filter((b) => b.getAttribute("aria-pressed") === "true").map((b) => b.lang),
    terminal: document.getElementById("terminal").lang,
  }));
  async function checkSaid(page, language, moment) {
    const { lang, intro, again, source, notices, languages } = SAID[language];
    if (moment !== "loading") await untilLater(page);
    const shown = await said(page);
    assert.match(shown.intro, intro, `${moment}: the paragraph`);
    assert.deepEqual({ ...shown, intro: undefined },
                     { lang, intro: undefined, status: moment === "reading" ? "" : SAID[language][moment],
                       again, ...(moment === "loading" ? { source: null, notices: null } : { source, notices }),
                       languages, pressed: [language], terminal: "id" }, moment);
  }

  test("in the browser's language: Indonesian, English, and English for French", { timeout: 180_000 }, async () => {
    for (const [asked, language] of [["id", "id"], ["en", "en"], ["fr", "en"]]) {
      const browser = await launch({ language: asked });
      try {
        const { page, seen } = await open(browser);
        await holdProgram(page); // so that the page can be seen loading
        await page.goto(here.site.url + "deret.html");
        await checkSaid(page, language, "loading");
        await release(page);
        await checkWaiting(page);
        await checkSaid(page, language, "reading");
        await page.keyboard.press("Enter");
        await until(page, "exited");
        await checkSaid(page, language, "exited");
        await page.click("#again");
        await checkWaiting(page);
        await press(page, "KeyC");
        await until(page, "exited");
        await checkSaid(page, language, "interrupted");
        if (asked !== "fr") await shot(page, `language-${asked}`);
        assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
        await page.close();
      } finally {
        await close(browser);
      }
    }
  });

  test("the language switch: both ways, waiting and ended, kept for the next visit", { timeout: 180_000 }, async (t) => {
    // A context of its own, so that the choice it keeps reaches no other test.
    const context = await here.browser.createBrowserContext();
    t.after(() => context.close());
    const { page, seen } = await open(context);
    await page.goto(here.site.url + "deret.html");
    await checkWaiting(page);
    await page.keyboard.type("ab");
    await checkWaiting(page, "ab");
    const fields = await state(page);
    for (const [button, language] of [["id", "id"], ["en", "en"], ["id", "id"]]) {
      await page.click(`nav.languages button[lang="${button}"]`);
      await checkSaid(page, language, "reading");
      assert.ok(await page.evaluate(() => document.activeElement?.closest("#terminal") !== null),
                "the focus did not go back to the terminal");
      await checkWaiting(page, "ab"); // still waiting, with what was typed
      assert.deepEqual(await state(page), fields);
      assert.equal(await page.$eval("#stop", (e) => e.textContent), { id: "Hentikan", en: "Stop" }[language]);
    }
    // axe-core finds nothing in Indonesian either (English: the test above)
    assert.deepEqual(await audit(page), [], "axe-core, Indonesian, waiting");
    await page.keyboard.type("c");
    await page.keyboard.press("Enter");
    await until(page, "exited");
    await checkSaid(page, "id", "exited");
    assert.deepEqual(await audit(page), [], "axe-core, Indonesian, ended");
    const ended = await state(page);
    await page.click('nav.languages button[lang="en"]');
    await checkSaid(page, "en", "exited");
    await page.click('nav.languages button[lang="id"]');
    await checkSaid(page, "id", "exited");
    assert.deepEqual(await state(page), ended);
    // The choice is kept: a reload, in a browser that asks for English, is Indonesian.
    await page.reload();
    await checkWaiting(page);
    await checkSaid(page, "id", "reading");
    await page.click('nav.languages button[lang="en"]');
    await page.reload();
    await checkWaiting(page);
    await checkSaid(page, "en", "reading");
    // ?lang= in the address chooses for that visit, over the kept choice,
    // and keeps nothing; a language the page does not have is no choice.
    const visits = async (cases) => {
      for (const [query, language] of cases) {
        await page.goto(here.site.url + "deret.html" + query);
        await checkWaiting(page);
        await checkSaid(page, language, "reading");
      }
    };
    await visits([["?lang=id", "id"], ["", "en"], ["?lang=fr", "en"]]);
    await page.click('nav.languages button[lang="id"]');
    await visits([["?lang=en", "en"], ["", "id"]]);
    assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
    await page.close();
  });

  test("keys typed before the program reads are kept for it", { timeout: 120_000 }, async () => {
    const url = here.site.url + "deret.html";
    const { page } = await open(here.browser);
    // The test holds the module back until it has typed, and notes each state.
    await holdProgram(page);
    await page.evaluateOnNewDocument(() => {
      window.states = [];
      new MutationObserver(() => window.states.push(document.documentElement.dataset.state))
        .observe(document, { subtree: true, attributeFilter: ["data-state"] });
    });
    await page.goto(url);
    assert.equal((await state(page)).state, "loading");
    await page.keyboard.type("q");
    await page.keyboard.press("Enter");
    await release(page);
    await until(page, "exited");
    assert.equal((await state(page)).exitStatus, "0");
    const states = await page.evaluate(() => window.states);
    assert.ok(!states.includes("reading"), `the program waited although Enter had been typed: ${states}`);
    await page.close();
  });

  test("a browser that cannot run the module is told so", { timeout: 120_000 }, async () => {
    const broken = join(here.folder, "broken.html");
    const garbage = gzipSync(Buffer.from("not a WebAssembly module")).toString("base64");
    writeFileSync(broken, readFileSync(PAGE, "utf8")
      .replace(/(<script type="application\/gzip;base64" id="program">)[^<]*/, `$1${garbage}`));
    for (const [what, url, prepare] of [
      ["a module that does not compile", pathToFileURL(broken).href, null],
      ["no WebAssembly", pathToFileURL(join(here.folder, "deret.html")).href,
       () => { delete globalThis.WebAssembly; }],
    ]) {
      const { page } = await open(here.browser);
      if (prepare) await page.evaluateOnNewDocument(prepare);
      await page.goto(url);
      await until(page, "error").catch((error) => assert.fail(`${what}: ${error.message}`));
      const message = await page.$eval("[role=status]", (e) => e.textContent);
      assert.match(message, /deret could not be loaded|cannot run deret/, `${what}: ${message}`);
      await page.close();
    }
    rmSync(broken);
  });

  test("fast and small, against the floor page", { timeout: 600_000 }, async () => {
    assert.ok(FLOOR, "DERET_FLOOR must name the floor page");
    copyFileSync(FLOOR, join(here.folder, "floor.html"));
    const { page } = await open(here.browser);
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.documentElement.dataset.state === "reading") window.readingAt ??= performance.now();
      }).observe(document, { subtree: true, attributeFilter: ["data-state"] });
    });
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    const ms = (time) => `${time.toFixed(0)} ms`;
    const failed = [];
    for (const slowdown of SLOWDOWNS) {
      if (slowdown > 1) await page.emulateCPUThrottling(slowdown);
      const times = { page: { wait: [], paint: [] }, floor: { wait: [], paint: [] } };
      for (let n = 0; n < LOADS; n++) {
        // Each page first every other time: in a fixed order, the one that
        // comes after the other gains or loses by it.
        for (const name of n % 2 ? ["floor", "page"] : ["page", "floor"]) {
          await page.goto(`${here.site.url}${name === "page" ? "deret" : "floor"}.html`);
          await page.waitForFunction(() => window.readingAt !== undefined &&
            performance.getEntriesByName("first-contentful-paint").length, { timeout: WAIT });
          const [wait, paint] = await page.evaluate(() =>
            [window.readingAt, performance.getEntriesByName("first-contentful-paint")[0].startTime]);
          times[name].wait.push(wait);
          times[name].paint.push(paint);
        }
      }
      if (slowdown > 1) await page.emulateCPUThrottling(null);
      const speed = slowdown > 1 ? `CPU ${slowdown}x slower` : "full speed";
      for (const [what, label, limit] of [["wait", "to data-state=reading", MAX_TIME_RATIO],
                                          ["paint", "first contentful paint", MAX_PAINT_RATIO]]) {
        const [mine, floor] = [median(times.page[what]), median(times.floor[what])];
        const ratio = mine / floor;
        console.log(`${BROWSER}, ${speed}, ${label}, median of ${LOADS}: page ${ms(mine)}, ` +
                    `floor ${ms(floor)}, ratio ${ratio.toFixed(2)}`);
        if (ratio > limit && mine - floor > FRAME) {
          failed.push(`${speed}, ${label}: ${ratio.toFixed(2)} times the floor's time`);
        }
      }
    }
    await page.close();
    const sizes = Object.fromEntries([["page", PAGE], ["floor", FLOOR]].map(([name, path]) => {
      const bytes = readFileSync(path);
      return [name, { raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length }];
    }));
    console.log(`bytes: page ${sizes.page.raw} (${sizes.page.gzipped} after gzip at level 9), ` +
                `floor ${sizes.floor.raw} (${sizes.floor.gzipped}), ratio ` +
                `${(sizes.page.raw / sizes.floor.raw).toFixed(2)} (${(sizes.page.gzipped / sizes.floor.gzipped).toFixed(2)})`);
    assert.ok(sizes.page.gzipped <= MAX_GZIPPED, `the page is ${sizes.page.gzipped} bytes after gzip`);
    assert.deepEqual(failed, [], "the page is too slow against the floor");
    rmSync(join(here.folder, "floor.html"));
  });
});
