// The whole run at hand, in a real browser: the trace table of every
// recorded pause, the timeline, breakpoints, and links to a pause.  (Each
// row of the table, and the table as CSV, against gdb's "next" is
// web.trace.BROWSER: tests/step_trace.py.)
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_SCREENSHOTS=folder \
//     node --test whole-run.test.mjs
//
// main's pauses, in order: 1 before line 18, 2 19, 3 21, 4 22, 5 23, 6 26;
// the do ... while's ten rounds, lines 28 to 32 each (pauses 7 to 56); 57
// line 33, 58 35, 59 36, 60 37, 61 38; the for's ten rounds, lines 39, 40,
// 41, 38 each (62 to 101); 102 line 47, 103 48, 104 49, 105 50.
//
// DERET_SIX_PAGE names the page of programs/six-variables.cpp, whose main
// has six variables, for the width of the trace table.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import {
  BROWSER, LINES, WAIT, audit, open, said, screen, scrolled, session, shot, state, trimmed, until, untilLater,
} from "./browser.mjs";
import { go, opened, stepTo, untilPause } from "./steps.mjs";

const TITLE = trimmed(LINES.slice(0, 3));

// The trace table's rows as text: "pause line | cell | cell ...", a
// variable's cell as "value" or its reason, with "*" where it is marked
// changed; and which rows are current.  (Once the table is whole: after a
// run to a late pause it is aria-busy while the rows above the box's go in.)
async function rows(page) {
  await page.waitForFunction(() => !document.querySelector("#trace[aria-busy]"), { timeout: WAIT, polling: 10 });
  return page.evaluate(() => [...document.querySelectorAll("#trace tbody tr")].map((row) =>
    [`${row.dataset.pause} ${row.dataset.line}`, ...[...row.querySelectorAll("[data-name]")].map((cell) =>
      ("value" in cell.dataset ? cell.dataset.value : cell.querySelector(".reason").textContent) +
      ("changed" in cell.dataset ? "*" : "")),
     JSON.stringify(row.querySelector("[data-written]").dataset.written)].join(" | ") +
    (row.getAttribute("aria-current") === "true" ? " <" : "")));
}

// The pause shown as a learner sees it: the line, main's variables, the
// terminal's rows, and the timeline.
const shown = (page) => page.evaluate(() => ({
  ...(({ state, line, pause, recorded }) => ({ state, line, pause, recorded: recorded ?? null }))(document.documentElement.dataset),
  variables: [...document.querySelectorAll("#variables [data-variable]")].map((row) => row.dataset.value ?? "-"),
  timeline: ["min", "max", "value"].map((name) => document.getElementById("timeline")[name])
    .concat(document.getElementById("timeline-label").textContent),
}));

// The row of the pause shown is in sight inside the table's box, which
// scrolls to it once the box itself is in sight.
async function untilRowInSight(page) {
  await page.waitForFunction(() => {
    const box = document.querySelector(".trace .box").getBoundingClientRect();
    const row = document.querySelector('#trace [aria-current="true"]').getBoundingClientRect();
    return row.top >= box.top && row.bottom <= box.bottom + 1;
  }, { timeout: WAIT }).catch(() => assert.fail("the current row is not in sight in the box"));
}

// The address follows the pause shown, within a few tenths of a second.
async function untilAddress(page, wanted) {
  await page.waitForFunction((wanted) => location.hash === wanted, { timeout: WAIT }, wanted)
    .catch(async () => assert.fail(`the address is not ${wanted}: ${await page.evaluate(() => location.hash)}`));
}

const toggles = (page) => page.$$eval("[data-breakpoint]", (buttons) => buttons.map((button) =>
  `${button.dataset.breakpoint}${button.getAttribute("aria-pressed") === "true" ? "●" : ""}`));
const pressed = async (page) => (await toggles(page)).filter((toggle) => toggle.endsWith("●"));

// What a click on "Save as CSV" gives, its download held back: the file's
// name and its text.
const savedCsv = (page) => page.evaluate(() => {
  const save = document.getElementById("save-csv");
  document.addEventListener("click", (event) => event.preventDefault(), { once: true });
  save.click();
  return [save.download, decodeURIComponent(save.href.slice(save.href.indexOf(",") + 1))];
});

// How the trace table sits in its box: the cells whose box reaches out
// of the table's box, and the variables' cells whose text spills out of
// the cell (each as "pause/column"); whether the box scrolls sideways,
// and whether the hint that it does is shown.
const fit = (page) => page.evaluate(() => {
  const box = document.querySelector(".trace .box");
  const { left, right } = box.getBoundingClientRect();
  const where = (cell) => `${cell.parentElement.dataset.pause ?? "head"}/${cell.cellIndex + 1}`;
  const out = [...box.querySelectorAll("th, td")].filter((cell) => {
    const at = cell.getBoundingClientRect();
    return at.left < left - 0.5 || at.right > right + 0.5;
  });
  const spill = [...box.querySelectorAll("[data-name]")].filter((cell) => cell.scrollWidth > cell.clientWidth);
  return { out: out.slice(0, 5).map(where), spill: spill.slice(0, 5).map(where), sideways: box.scrollWidth > box.clientWidth,
           hint: !document.querySelector(".trace .sideways").hidden };
});

// The table's box scrolled into the window, its current row in sight.
async function tableInSight(page) {
  await page.$eval(".trace", (trace) => trace.scrollIntoView());
  await untilRowInSight(page);
}

// A page opened at a link to a pause, in a window of its own size.
async function linkedIn(here, file, hash, window) {
  const { page, seen } = await open(here.browser, window === "phone" ? { phone: true } : {});
  if (window !== "phone") await page.setViewport(window);
  await page.goto(`${here.site.url}${file}${hash}`);
  await page.waitForFunction(() => ["paused", "reading", "error"].includes(document.documentElement.dataset.state) &&
                             !document.querySelector("#trace[aria-busy]"), { timeout: WAIT, polling: 10 });
  await tableInSight(page);
  return { page, seen };
}

const NOT_DECLARED = "not declared yet";
const NO_SCOPE = "not in scope here";

describe(`the whole run at hand in deret.html in ${BROWSER}`, () => {
  const here = session();

  test("the trace table and the timeline follow the pauses; a row, or the timeline, shows one", { timeout: 180_000 }, async () => {
    const { page, seen } = await opened(here, 12);
    assert.deepEqual(await rows(page), [
      `1 18 | ${NOT_DECLARED} | ${NOT_DECLARED} | ${NOT_DECLARED} | ${NO_SCOPE} | ""`,
      `2 19 | 0* | ${NOT_DECLARED} | ${NOT_DECLARED} | ${NO_SCOPE} | ""`,
      `3 21 | 0 | 0* | ${NOT_DECLARED} | ${NO_SCOPE} | ""`,
      `4 22 | 0 | 0 | ${NOT_DECLARED} | ${NO_SCOPE} | "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \\n"`,
      `5 23 | 0 | 0 | ${NOT_DECLARED} | ${NO_SCOPE} | "---------------------------------------------------\\n"`,
      `6 26 | 0 | 0 | ${NOT_DECLARED} | ${NO_SCOPE} | "Dengan Loop while\\n"`,
      `7 28 | 0 | 0 | 0* | ${NO_SCOPE} | ""`,
      `8 29 | 0 | 0 | 0 | ${NO_SCOPE} | ""`,
      `9 30 | 1* | 0 | 0 | ${NO_SCOPE} | ""`,
      `10 31 | 1 | 1* | 0 | ${NO_SCOPE} | ""`,
      `11 32 | 1 | 1 | 1* | ${NO_SCOPE} | ""`,
      `12 28 | 1 | 1 | 1 | ${NO_SCOPE} | "" <`,
    ]);
    assert.equal(await page.$eval('#trace [data-pause="4"] [data-written]', (cell) => cell.textContent),
                 "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \u21b5", "a line end shows as ↵");
    assert.deepEqual((await shown(page)).timeline, ["1", "12", "12", "Pause 12 of 12"]);

    // The timeline's keys: Home, an arrow, End.
    await page.focus("#timeline");
    await page.keyboard.press("Home");
    await untilPause(page, 1);
    assert.deepEqual(await shown(page), {
      state: "paused", line: "18", pause: "1", recorded: "", variables: ["-", "-", "-", "-"],
      timeline: ["1", "12", "1", "Pause 1 of 12"],
    });
    await untilAddress(page, "#pause=1");
    assert.equal(await said(page), "Recorded pause 1 of 12. Next to run then: line 18.");
    await page.keyboard.press("ArrowRight");
    await untilPause(page, 2);
    await page.keyboard.press("End");
    await untilPause(page, 12);
    assert.equal((await shown(page)).recorded, null, "End: the live pause");
    assert.equal(await page.evaluate(() => document.activeElement.id), "timeline", "the focus stays on the timeline");

    // A row clicked (scrolled into sight in the box, from under its
    // headers): its pause, with the terminal as it was then.  The focus on
    // the timeline brought the box into sight, and the page brings the
    // current row into it once it hears of that, which may be later than
    // the keys above on a busy machine: the box is scrolled, and the row
    // clicked, only once it has.
    await untilRowInSight(page);
    await page.$eval(".trace .box", (box) => { box.scrollTop = 0; });
    await go(page, 5, '#trace [data-pause="5"] th');
    assert.deepEqual((await screen(page)).rows, TITLE.slice(0, 2));
    assert.deepEqual((await rows(page)).filter((row) => row.endsWith("<")).map((row) => row.split(" |")[0]), ["5 23"]);
    // The arrow keys move between rows; Enter shows the row's pause.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await untilPause(page, 6);
    assert.deepEqual((await screen(page)).rows, TITLE);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.pause), "6");
    await go(page, 7);
    assert.deepEqual([(await rows(page)).length, (await shown(page)).timeline], [12, ["1", "12", "7", "Pause 7 of 12"]],
                     "Step from a recorded pause adds no row");

    // Rows past the box's height: the page does not move; the current one
    // is brought into sight inside the box once the box is in sight.
    const before = await scrolled(page);
    await stepTo(page, 40);
    assert.deepEqual(await scrolled(page), before, "stepping moved the page");
    await page.$eval(".trace", (trace) => trace.scrollIntoView());
    await untilRowInSight(page);
    await untilAddress(page, "#pause=40");
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewport({ width: 1000, height: 1250 }); // the terminal and the table, for README.md
    await shot(page, "trace-en");

    // Pauses shown in quick succession: the address, which changes at most
    // every few tenths of a second, ends at the last one.
    await page.focus("#timeline");
    for (const [key, step] of [["ArrowLeft", -1], ["ArrowRight", 1]]) {
      for (let n = 0; n < 39; n += 1) {
        const at = Number((await state(page)).pause);
        await page.keyboard.press(key);
        await untilPause(page, at + step);
      }
    }
    await untilAddress(page, "#pause=40");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // Every column in sight inside the table's box, with nothing to scroll
  // sideways, at a laptop's width, for deret and for six variables in
  // main; the program's text kept to one line, whole on hover and focus.
  test("the trace table fits its box at 1280 px and wider; a row's text shows whole on hover and focus", { timeout: 180_000 }, async () => {
    assert.ok(process.env.DERET_SIX_PAGE, "DERET_SIX_PAGE must name the page with six variables");
    copyFileSync(process.env.DERET_SIX_PAGE, join(here.folder, "six.html"));
    // the six page's pause 72: round, power, sum, previous, largest_gap, gap
    const SIX_LAST = `72 24 | 9 | 19683 | 29523 | 6561 | 13122 | ${NO_SCOPE} | "3 9 27 81 243 729 2187 6561 19683 \\n" <`;
    for (const [file, hash, window, last] of [
      ["deret.html", "#pause=104", { width: 1280, height: 800 }, `104 49 | 10 | 45 | 10 | ${NO_SCOPE} | "0 1 3 6 10 15 21 28 36 45 " <`],
      ["deret.html", "#pause=104", { width: 1366, height: 768 }, `104 49 | 10 | 45 | 10 | ${NO_SCOPE} | "0 1 3 6 10 15 21 28 36 45 " <`],
      ["six.html", "#pause=72", { width: 1280, height: 800 }, SIX_LAST],
      ["six.html", "#pause=72", { width: 1366, height: 768 }, SIX_LAST],
    ]) {
      const where = `${file}${hash} at ${window.width}x${window.height}`;
      const { page, seen } = await linkedIn(here, file, hash, window);
      assert.equal((await rows(page)).at(-1), last, where);
      assert.deepEqual(await fit(page), { out: [], spill: [], sideways: false, hint: false }, where);
      await shot(page, `trace-${file.replace(".html", "")}-${window.width}x${window.height}`);
      assert.deepEqual(seen.errors, [], where);
      await page.close();
    }

    // deret's longest line, cut in its cell, whole in its title and while
    // its row has the focus; each missing value a mark, its reason the
    // cell's words, and the legend.
    const { page, seen } = await linkedIn(here, "deret.html", "#pause=4", { width: 1280, height: 800 });
    const written = () => page.$eval('#trace [data-pause="4"] [data-written]', (cell) =>
      [cell.title, cell.scrollWidth > cell.clientWidth ? "cut" : "whole"]);
    const LONGEST = "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \u21b5";
    assert.deepEqual(await written(), [LONGEST, "cut"]);
    await page.focus('#trace [data-pause="4"]');
    assert.deepEqual(await written(), [LONGEST, "whole"], "the focused row shows its text whole");
    assert.deepEqual(await page.$$eval('#trace [data-pause="1"] [data-name]', (cells) => cells.map((cell) => cell.textContent)),
                     [NOT_DECLARED, NOT_DECLARED, NOT_DECLARED, NO_SCOPE]);
    assert.equal(await page.$eval(".trace .legend", (legend) => legend.textContent),
                 "\u2013 not declared yet. \u00d7 not in scope here. * changed since the pause before. \u21b5 is a line end. " +
                 "Choose a row to show its pause.");
    assert.deepEqual(await audit(page), [], "the table at 1280 px");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // On a phone the table scrolls sideways, which a hint says; the pause
  // and the line stay in sight.
  test("on a phone, the trace table scrolls sideways under its pause and line, and says so", { timeout: 120_000 }, async () => {
    // The header's and the current row's first, second and last cells:
    // their text, and whether they are in sight inside the box.
    const ends = (page) => page.evaluate(() => {
      const { left, right } = document.querySelector(".trace .box").getBoundingClientRect();
      return ["#trace thead tr", '#trace [aria-current="true"]'].map((selector) => {
        const { cells } = document.querySelector(selector);
        return [cells[0], cells[1], cells[cells.length - 1]].map((cell) => {
          const at = cell.getBoundingClientRect();
          return `${cell.textContent} ${at.left >= left - 0.5 && at.right <= right + 0.5 ? "in sight" : "out of sight"}`;
        });
      });
    });
    for (const [language, hint, head, held] of [
      ["en", "The table is wider than the screen: scroll it sideways to see every column.", ["Pause", "Line", "Held by std::cout"],
       "* changed"],
      ["id", "Tabel ini lebih lebar daripada layar: gulir ke samping untuk melihat semua kolom.", ["Jeda", "Baris", "Ditahan std::cout"],
       "* berubah"],
    ]) {
      const { page, seen } = await linkedIn(here, "deret.html", "#pause=104", "phone");
      await page.click(`[data-language="${language}"]`);
      await tableInSight(page);
      assert.deepEqual([(await fit(page)).sideways, (await fit(page)).hint], [true, true], language);
      assert.equal(await page.$eval(".trace .sideways", (text) => text.textContent), hint);
      assert.deepEqual(await ends(page), [[`${head[0]} in sight`, `${head[1]} in sight`, `${head[2]} out of sight`],
                                          ["104 in sight", "49 in sight", `${held} out of sight`]], language);
      await page.$eval(".trace .box", (box) => { box.scrollLeft = box.scrollWidth; });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.deepEqual(await ends(page), [[`${head[0]} in sight`, `${head[1]} in sight`, `${head[2]} in sight`],
                                          ["104 in sight", "49 in sight", `${held} in sight`]],
                       `${language}: scrolled sideways to the end`);
      await shot(page, `trace-phone-${language}`);
      assert.deepEqual(await audit(page), [], `${language}: the table on a phone`);
      await page.click('[data-language="en"]');
      assert.deepEqual(seen.errors, [], language);
      await page.close();
    }
  });

  test("Save as CSV: the rows, quoted where they must be, headed in the page's language", { timeout: 120_000 }, async () => {
    const { page, seen } = await opened(here, 6);
    await page.click('[data-language="id"]');
    assert.deepEqual(await savedCsv(page), ["deret-trace.csv",
      "\ufeffJeda,Baris,step,total,done,index,Ditulis sejak jeda sebelumnya,Ditahan std::cout\r\n" +
      "1,18,belum dideklarasikan,belum dideklarasikan,belum dideklarasikan,di luar ruang lingkupnya,,\r\n" +
      "2,19,0,belum dideklarasikan,belum dideklarasikan,di luar ruang lingkupnya,,\r\n" +
      "3,21,0,0,belum dideklarasikan,di luar ruang lingkupnya,,\r\n" +
      '4,22,0,0,belum dideklarasikan,di luar ruang lingkupnya,"DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \n",\r\n' +
      '5,23,0,0,belum dideklarasikan,di luar ruang lingkupnya,"---------------------------------------------------\n",\r\n' +
      '6,26,0,0,belum dideklarasikan,di luar ruang lingkupnya,"Dengan Loop while\n",\r\n']);
    await stepTo(page, 40);
    await page.setViewport({ width: 1000, height: 1250 }); // the terminal and the table, for README.id.md
    await untilRowInSight(page);
    await shot(page, "trace-id");
    await page.click('[data-language="en"]'); // the choice is kept for the tests that follow
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a stepped run that Continue ran on and Stop ended keeps its record: Back, a row, the timeline, Save as CSV", { timeout: 120_000 }, async () => {
    const { page, seen } = await opened(here, 6);
    await page.click("#continue");
    await until(page, "reading");
    await page.click("#stop");
    await until(page, "exited");
    const at = () => page.evaluate(() => {
      const { state, pause, line, exitStatus } = document.documentElement.dataset;
      return { state, pause, line, exitStatus, table: !document.getElementById("stepping").hidden,
               current: document.querySelector('#trace [aria-current="true"]')?.dataset.pause ?? null,
               timeline: document.getElementById("timeline").value };
    });
    assert.deepEqual(await at(), { state: "exited", pause: "6", line: "26", exitStatus: "130", table: true,
                                   current: "6", timeline: "6" });
    assert.equal(await said(page), "deret was interrupted with Ctrl+C and ended with exit status 130.");
    await page.click("#back");
    await page.waitForFunction(() => document.documentElement.dataset.pause === "5", { timeout: WAIT });
    assert.deepEqual(await at(), { state: "exited", pause: "5", line: "23", exitStatus: "130", table: true,
                                   current: "5", timeline: "5" });
    assert.equal(await said(page), "Recorded pause 5 of 6. Next to run then: line 23. " +
                 "The run has ended with exit status 130.");
    await page.click('#trace tr[data-pause="2"]');
    await page.waitForFunction(() => document.documentElement.dataset.pause === "2", { timeout: WAIT });
    assert.deepEqual((await at()).current, "2");
    assert.deepEqual(await savedCsv(page), ["deret-trace.csv",
      "\ufeffPause,Line,step,total,done,index,Written since the pause before,Held by std::cout\r\n" +
      "1,18,not declared yet,not declared yet,not declared yet,not in scope here,,\r\n" +
      "2,19,0,not declared yet,not declared yet,not in scope here,,\r\n" +
      "3,21,0,0,not declared yet,not in scope here,,\r\n" +
      '4,22,0,0,not declared yet,not in scope here,"DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \n",\r\n' +
      '5,23,0,0,not declared yet,not in scope here,"---------------------------------------------------\n",\r\n' +
      '6,26,0,0,not declared yet,not in scope here,"Dengan Loop while\n",\r\n']);
    // The next run starts anew: the record goes with a run that does not step.
    await page.click("#again");
    await until(page, "reading");
    assert.deepEqual([(await at()).table, (await at()).pause], [false, undefined]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("breakpoints: Continue stops at each, every pause on the way recorded; they hold across runs and languages", { timeout: 240_000 }, async () => {
    const { page, seen } = await opened(here, 1);
    assert.deepEqual(await toggles(page), ["18", "19", "21", "22", "23", "26", "28", "29", "30", "31", "32", "33", "35",
                                           "36", "37", "38", "39", "40", "41", "47", "48", "49", "50"],
                     "a toggle by each line that has a pause, and no other");
    // by keyboard: Tab reaches the toggles; Space sets one
    await page.focus('[data-breakpoint="29"]');
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "Breakpoint at line 30");
    await page.keyboard.press(" ");
    assert.deepEqual(await pressed(page), ["30●"]);
    const totals = [];
    for (const wanted of [9, 14, 19, 24, 29, 34, 39, 44, 49, 54]) {
      await go(page, wanted, "#continue");
      const { line, variables } = await shown(page);
      assert.equal(line, "30");
      totals.push(variables.slice(0, 2).join(" "));
    }
    assert.deepEqual(totals, ["1 0", "2 1", "3 3", "4 6", "5 10", "6 15", "7 21", "8 28", "9 36", "10 45"],
                     "step and total at line 30, round by round");
    assert.equal((await rows(page)).length, 54, "every pause on the way is recorded");
    await untilAddress(page, "#pause=54&break=30");
    assert.deepEqual(await audit(page), [], "paused at a breakpoint");
    await page.click("#continue");
    await until(page, "reading");
    assert.deepEqual([await said(page), (await rows(page)).length, (await shown(page)).timeline],
                     ["Line 49 waits for input: type a line in the terminal and press Enter.", 104,
                      ["1", "104", "104", "Pause 104 of 104"]], "no breakpoint ahead: on to the wait");
    await page.keyboard.press("Enter");
    await until(page, "exited");

    // One removed (by Enter), another set: Continue runs past the first.
    await go(page, 1);
    await page.focus('[data-breakpoint="30"]');
    await page.keyboard.press("Enter");
    await page.click('[data-breakpoint="40"]');
    assert.deepEqual(await pressed(page), ["40●"]);
    await go(page, 63, "#continue");
    assert.equal((await shown(page)).line, "40");
    // Back, then Continue: the next breakpoint among the recorded pauses,
    // even where that is the very next pause.
    for (const back of [[62, 61], [62]]) {
      for (const wanted of back) await go(page, wanted, "#back");
      await go(page, 63, "#continue");
    }

    // Two set, kept across Run again and the language switch.
    await page.click('[data-breakpoint="30"]');
    await page.click("#again");
    await until(page, "reading");
    await page.click('[data-language="id"]');
    await go(page, 1);
    assert.deepEqual(await pressed(page), ["30●", "40●"]);
    assert.equal(await page.$eval('[data-breakpoint="30"]', (button) => button.getAttribute("aria-label")),
                 "Titik henti di baris 30");
    await go(page, 9, "#continue");
    await page.click('[data-language="en"]');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // A link to pause K shows what K presses of Step show: the line, the
  // values, the terminal, the table.
  test("a link to a pause, with breakpoints; past the wait; Copy link", { timeout: 300_000 }, async () => {
    const stepped = {};
    const { page: steps } = await opened(here, 0);
    for (const at of [1, 54, 104]) {
      await stepTo(steps, at);
      stepped[at] = { ...(await shown(steps)), screen: (await screen(steps)).rows, rows: await rows(steps) };
    }
    await steps.close();
    const linked = async (hash) => {
      const { page, seen } = await open(here.browser);
      await page.goto(`${here.site.url}deret.html${hash}`);
      await page.waitForFunction(() => ["paused", "reading", "exited", "error"].includes(document.documentElement.dataset.state) &&
                                 !document.querySelector("#trace[aria-busy]"), { timeout: WAIT, polling: 10 });
      return { page, seen, runs: (await state(page)).runs };
    };
    for (const at of [1, 54, 104]) {
      const { page, seen, runs } = await linked(`#pause=${at}`);
      assert.equal(runs, "1", `#pause=${at}: the run that steps is the first`);
      assert.deepEqual({ ...(await shown(page)), screen: (await screen(page)).rows, rows: await rows(page) }, stepped[at],
                       `#pause=${at}`);
      assert.deepEqual(seen.errors, []);
      await page.close();
    }

    // With breakpoints, one of them on a line without a pause; Continue.
    let { page, seen } = await linked("#pause=54&break=40,30,16");
    assert.deepEqual([(await shown(page)).pause, await pressed(page)], ["54", ["30●", "40●"]]);
    await untilAddress(page, "#pause=54&break=30,40");
    assert.equal(await said(page), "Paused. Next to run: line 30. Changed: step = 10. Ignored in the address: " +
                 "break=16. A link can name a pause by its number (1, 2, 3, …) and breakpoints on lines where the " +
                 "program pauses.");
    // The note is said anew in the other language.
    await page.click('[data-language="id"]');
    assert.equal(await said(page), "Dijeda. Berikutnya dijalankan: baris 30. Berubah: step = 10. Bagian alamat ini " +
                 "diabaikan: break=16. Tautan hanya dapat memuat nomor jeda (1, 2, 3, …) dan titik henti di baris tempat " +
                 "program dijeda.");
    await page.click('[data-language="en"]');
    const entries = await page.evaluate(() => history.length);
    await go(page, 63, "#continue");
    await go(page, 64);
    await untilAddress(page, "#pause=64&break=30,40");
    assert.equal(await page.evaluate(() => history.length), entries, "the address follows, with no entry in the history");
    // Copy link: the address of the pause shown.
    await page.evaluate(() => {
      window.copied = [];
      Object.defineProperty(navigator, "clipboard", { value: { writeText: async (text) => window.copied.push(text) } });
    });
    await page.click("#copy-link");
    await page.waitForFunction(() => window.copied.length === 1, { timeout: WAIT });
    assert.deepEqual([await page.evaluate(() => window.copied[0]), await said(page)],
                     [`${here.site.url}deret.html#pause=64&break=30,40`, "The link to pause 64 is copied."]);
    // Another address in the open page's address bar: its pause, in a new
    // run, with its breakpoints alone.
    await page.evaluate(() => { location.hash = "#pause=1&break=49"; });
    await untilPause(page, 1);
    assert.deepEqual([(await state(page)).runs, await pressed(page)], ["2", ["49●"]]);
    await go(page, 104, "#continue");
    assert.deepEqual(seen.errors, []);
    await page.close();

    // Past the last pause before the wait: the wait, which the status tells.
    ({ page, seen } = await linked("#pause=105"));
    assert.deepEqual([(await state(page)).state, (await rows(page)).length, (await shown(page)).variables, await said(page)],
                     ["reading", 104, stepped[104].variables, "The address names pause 105, but the program waits " +
                      "for input after pause 104, at line 49: type a line in the terminal and press Enter."]);
    await page.keyboard.press("Enter");
    await untilPause(page, 105);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a link to a late pause: the rows in the box with it, the others after, and nothing in the box moves", { timeout: 120_000 }, async () => {
    const { page, seen } = await open(here.browser);
    await page.setViewport({ width: 1000, height: 1600 }); // the table's box in sight as the page opens
    // How the table stands in each frame from the pause shown on: its
    // rows, whether it is busy, and where the current row is in its box
    // (which is brought into sight in the frame after).
    await page.evaluateOnNewDocument(() => {
      window.frames = [];
      const where = () => {
        const box = document.querySelector(".trace .box").getBoundingClientRect();
        const row = document.querySelector('#trace [aria-current="true"]').getBoundingClientRect();
        return { rows: document.querySelectorAll("#trace tbody tr").length, busy: document.querySelector("#trace").getAttribute("aria-busy"),
                 top: Math.round(row.top - box.top), inBox: row.top >= box.top && row.bottom <= box.bottom + 1 };
      };
      const frame = () => {
        window.frames.push(where());
        if (window.frames.length < 10) requestAnimationFrame(frame);
      };
      new MutationObserver(() => {
        if (document.documentElement.dataset.pause === "104" && !window.frames.length) frame();
      }).observe(document, { subtree: true, attributeFilter: ["data-pause"] });
    });
    await page.goto(`${here.site.url}deret.html#pause=104`);
    await untilPause(page, 104);
    await page.waitForFunction(() => window.frames.length === 10, { timeout: WAIT });
    const frames = await page.evaluate(() => window.frames);
    const inSight = frames.findIndex((frame) => frame.inBox);
    assert.ok(inSight >= 0 && frames[inSight].busy === "true" && frames[inSight].rows === 24 && frames.at(-1).rows === 104,
              `the row in sight before the rows above it come in: ${JSON.stringify(frames)}`);
    assert.deepEqual(frames.slice(inSight).map(({ top, inBox }) => ({ top, inBox })),
                     Array(frames.length - inSight).fill({ top: frames[inSight].top, inBox: true }), "the row moved in its box");
    assert.deepEqual(await page.$$eval("#trace tbody tr", (rows) => rows.map((row) => Number(row.dataset.pause))),
                     Array.from({ length: 104 }, (_, n) => n + 1));
    // A pause whose row has not come in yet, shown at once: the timeline
    // dragged to pause 5 as pause 104 is shown.
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.documentElement.dataset.pause !== "104" || window.dragged) return;
        window.dragged = document.querySelectorAll("#trace tbody tr").length;
        const timeline = document.getElementById("timeline");
        timeline.value = 5;
        timeline.dispatchEvent(new Event("input", { bubbles: true }));
      }).observe(document, { subtree: true, attributeFilter: ["data-pause"] });
    });
    await page.goto(`${here.site.url}deret.html?again#pause=104`);
    await untilPause(page, 5);
    assert.deepEqual([await page.evaluate(() => window.dragged), (await rows(page)).filter((row) => row.endsWith(" <")),
                      (await rows(page)).length], [24, ['5 23 | 0 | 0 | not declared yet | not in scope here | "---------------------------------------------------\\n" <'], 104]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // The terminal at a recorded pause, its cursor too, is what the program
  // had written by then: on the way to a link's pause nothing waits for the
  // terminal to take what the program writes, and a line end written by
  // itself comes to the terminal only once it has drawn what came before.
  test("a recorded pause shows the terminal as it was, on the way to a link's pause or stepped through", { timeout: 180_000 }, async () => {
    const THEN = {
      3: { rows: [], cursor: [0, 0] },
      4: { rows: TITLE.slice(0, 1), cursor: [1, 0] },
      5: { rows: TITLE.slice(0, 2), cursor: [2, 0] },
      6: { rows: TITLE, cursor: [3, 0] },
      56: { rows: TITLE, cursor: [3, 0] },
      58: { rows: [...TITLE, "0 1 3 6 10 15 21 28 36 45"], cursor: [4, 0] },
    };
    const linked = async () => {
      const { page, seen } = await open(here.browser);
      await page.goto(`${here.site.url}deret.html#pause=60`);
      await untilPause(page, 60);
      return { page, seen };
    };
    for (const [how, reach] of [["a link to pause 60", linked], ["Step pressed 60 times", () => opened(here, 60)]]) {
      const { page, seen } = await reach();
      for (const [pause, wanted] of Object.entries(THEN)) {
        // the timeline dragged to it
        await page.$eval("#timeline", (timeline, pause) => {
          timeline.value = pause;
          timeline.dispatchEvent(new Event("input", { bubbles: true }));
        }, pause);
        await untilPause(page, pause);
        assert.deepEqual(await screen(page), wanted, `${how}, then pause ${pause}`);
      }
      assert.deepEqual(seen.errors, [], how);
      await page.close();
    }
  });

  test("an address that asks for no pause, or for one that is none, runs the program as usual", { timeout: 180_000 }, async () => {
    const NOTE = "A link can name a pause by its number (1, 2, 3, …) and breakpoints on lines where the program pauses.";
    for (const [hash, ignored] of [["#pause=0", "pause=0"], ["#pause=-3", "pause=-3"], ["#pause=abc", "pause=abc"],
                                   ["#pause=99999999999999999999", "pause=99999999999999999999"],
                                   ["#pause=1.5&break=30,99", "pause=1.5, break=99"], ["#source", null]]) {
      const { page, seen } = await open(here.browser);
      await page.goto(`${here.site.url}deret.html${hash}`);
      await until(page, "reading");
      await untilLater(page);
      const status = ignored ? `Ignored in the address: ${ignored}. ${NOTE}` : "";
      await page.waitForFunction((status) => document.getElementById("status").textContent === status,
                                 { timeout: WAIT }, status).catch(async () => assert.fail(`${hash}: ${await said(page)}`));
      const { pause, runs } = await state(page);
      assert.deepEqual([pause, runs], [undefined, "1"], hash);
      assert.deepEqual((await screen(page)).rows, trimmed(LINES), hash);
      assert.deepEqual(seen.errors, [], hash);
      await page.close();
    }
  });
});

