// Stepping through main on the page, in a real browser: each control and
// state, as a learner meets them.  (The trace itself, every pause against
// gdb's "next", is web.trace.BROWSER: tests/step_trace.py.)
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_SOURCE=src/main.cpp \
//     DERET_SCREENSHOTS=folder node --test stepping.test.mjs
//
// main's pauses, in order: 1 before line 18, 2 19, 3 21, 4 22, 5 23, 6 26;
// the do ... while's ten rounds, lines 28 to 32 each (pauses 7 to 56); 57
// line 33, 58 35, 59 36, 60 37, 61 38; the for's ten rounds, lines 39, 40,
// 41, 38 each (62 to 101); 102 line 47, 103 48, 104 49, 105 50.
//
// Last, random presses of the buttons and keys, checked with fast-check as
// hostile.test.mjs checks its keys: DERET_FC_RUNS, DERET_FC_SEED and
// DERET_FC_REPLAY work alike (15 cases unless told).
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import fc from "fast-check";
import {
  BROWSER, CASE_WAIT, LINES, SETTLE, audit, checkRandom, checkWaiting, close, launch, open, pause, press, scrolled, screen, session,
  shot, state, trimmed, until, untilLater,
} from "./browser.mjs";
import { go, opened, slideTo, stepTo, untilPause } from "./steps.mjs";

const SOURCE = readFileSync(process.env.DERET_SOURCE, "utf8");
const TITLE = trimmed(LINES.slice(0, 3)); // what the program has flushed by the do ... while

// The page as a pause shows it.
const view = (page) => page.evaluate(() => {
  const { state, line, pause, recorded } = document.documentElement.dataset;
  const shown = (id) => !document.getElementById(id).hidden;
  return {
    state, line, pause, recorded: recorded ?? null,
    marked: [...document.querySelectorAll('[aria-current="step"]')].map((element) => element.textContent),
    status: document.getElementById("status").textContent,
    variables: [...document.querySelectorAll("#variables tbody tr")].map((row) =>
      `${row.dataset.variable} ${"value" in row.dataset ? `=${row.dataset.value} ` : ""}| ${row.cells[1].textContent}`),
    buttons: ["enter", "back", "step", "continue", "again"].filter(shown),
    table: shown("stepping"),
    focus: document.activeElement?.id || document.activeElement?.tagName,
  };
});

// What the page shows std::cout holds: the bytes (data-held), the box's
// text, whether it is marked changed, and its note where shown.
const heldView = (page) => page.evaluate(() => {
  const held = document.getElementById("held");
  const box = held.closest("figure");
  const note = box.querySelector(".note");
  return {
    held: held.dataset.held, shown: held.textContent, changed: !box.querySelector(".changed").hidden,
    note: note.hidden ? null : note.textContent, box: !box.hidden,
  };
});
const NOTE = "std::cout writes what it holds to the terminal at a line end with std::endl, " +
  "and before any operation on std::cin. See the comment at line 44.";
const NUMBERS = "0 1 3 6 10 15 21 28 36 45 ";
const NUMBERS_SHOWN = "0\u24231\u24233\u24236\u242310\u242315\u242321\u242328\u242336\u242345\u2423";

// Whether the marked line is in sight inside the listing's box, which
// scrolls on its own while stepping; and how far the page has scrolled.
const inSight = (page) => page.evaluate(() => {
  const line = document.querySelector('#code [aria-current="step"]').getBoundingClientRect();
  const box = document.querySelector(".listing").getBoundingClientRect();
  return { inBox: line.top >= box.top && line.bottom <= box.bottom, page: [scrollX, scrollY] };
});

const START = ["step | not declared yet", "total | not declared yet", "done | not declared yet",
               "index | not in scope here"];

describe(`stepping in deret.html in ${BROWSER}`, () => {
  const here = session();

  test("Step, from the wait: the first pauses, the mark, the table, the keys and the focus", { timeout: 120_000 }, async () => {
    const { page, seen } = await opened(here, 0);
    assert.deepEqual((await view(page)).buttons, ["enter", "step"], "Step is offered while the program waits");
    // A double-click whose second click comes once the first pause is
    // shown, where Run again now stands.
    const { x, y, width, height } = await (await page.$("#step")).boundingBox();
    await page.mouse.click(x + width / 2, y + height / 2);
    await untilPause(page, 1);
    await page.mouse.down({ clickCount: 2 });
    await page.mouse.up({ clickCount: 2 });
    await pause(SETTLE);
    assert.deepEqual([(await state(page)).pause, (await state(page)).runs], ["1", "2"], "a double-click on Step");
    assert.deepEqual(await view(page), {
      state: "paused", line: "18", pause: "1", recorded: null, marked: ["    int step = 0;\n"],
      status: "Paused. Next to run: line 18.", variables: START,
      buttons: ["back", "step", "continue", "again"], table: true, focus: "step",
    });
    assert.equal(await page.$eval("#back", (button) => button.disabled), true, "Back, at the first pause");
    assert.deepEqual(await heldView(page), { held: "", shown: "(nothing)", changed: false, note: null, box: true });
    assert.equal(await page.$eval("#code", (code) => code.textContent), SOURCE, "the listing is the source");
    assert.deepEqual((await screen(page)).rows, [], "nothing is written before main's first line");

    // Enter and Space on the focused button step as a click does.
    await page.keyboard.press("Enter");
    await untilPause(page, 2);
    let shown = await view(page);
    assert.deepEqual([shown.line, shown.marked, shown.status, shown.variables, shown.focus],
                     ["19", ["    int total = 0;\n"], "Paused. Next to run: line 19. Changed: step = 0.",
                      ["step =0 | 0 changed", ...START.slice(1)], "step"]);
    await page.keyboard.press(" ");
    await untilPause(page, 3);
    await go(page, 4);
    shown = await view(page);
    assert.deepEqual([shown.line, shown.status, shown.variables],
                     ["22", "Paused. Next to run: line 22.",
                      ["step =0 | 0", "total =0 | 0", "done | not declared yet", "index | not in scope here"]]);
    assert.deepEqual((await screen(page)).rows, TITLE.slice(0, 1), "the title, flushed by std::endl on line 21");

    // A double-click runs two lines: every click counts.
    await page.click("#step", { count: 2 });
    await untilPause(page, 6);
    await pause(SETTLE);
    assert.equal((await state(page)).pause, "6", "a double-click ran a line for each click");

    // Tab and Shift+Tab reach the buttons; Back to the first pause, where
    // Back can go no further, leaves the focus on Step.
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal((await view(page)).focus, "back");
    for (const wanted of [5, 4, 3, 2, 1]) {
      await page.keyboard.press("Enter");
      await untilPause(page, wanted);
    }
    shown = await view(page);
    assert.deepEqual([shown.pause, shown.recorded, shown.focus], ["1", "", "step"]);
    await page.keyboard.press("Tab");
    assert.equal((await view(page)).focus, "continue");
    assert.deepEqual(await scrolled(page), [0, 0], "stepping moved the page");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("every quick tap on Step and Back counts; a key held down stops stepping when let go", { timeout: 120_000 }, async () => {
    const { page } = await opened(here, 0);
    await page.click("#step");
    await untilPause(page, 1);
    const at = async (selector) => {
      const { x, y, width, height } = await (await page.$(selector)).boundingBox();
      return [x + width / 2, y + height / 2];
    };
    // Taps as a phone counts them: each within the double-tap time of the
    // one before, so that the browser numbers them 1, 2, 3, ... (detail).
    const taps = async (selector, count, apart) => {
      const [x, y] = await at(selector);
      await page.mouse.move(x, y);
      for (let n = 1; n <= count; n += 1) {
        await page.mouse.down({ clickCount: n });
        await page.mouse.up({ clickCount: n });
        await pause(apart);
      }
    };
    await taps("#step", 7, 200);
    await untilPause(page, 8);
    await pause(SETTLE);
    assert.equal((await state(page)).pause, "8", "seven taps 200 ms apart, seven steps");
    // Faster than a pause is drawn: each kept, and made in turn.
    await taps("#step", 5, 5);
    await untilPause(page, 13);
    await taps("#back", 3, 5);
    await untilPause(page, 10);
    await pause(SETTLE);
    assert.deepEqual([(await state(page)).pause, (await state(page)).recorded], ["10", ""], "five taps on, three back");
    // Enter held on Step: it steps while held, and no further once let go.
    await page.focus("#step");
    await page.keyboard.down("Enter");
    for (let n = 0; n < 20; n += 1) {
      await pause(30);
      await page.keyboard.down("Enter"); // the key's repeat
    }
    await page.keyboard.up("Enter");
    await pause(100);
    const released = Number((await state(page)).pause);
    await pause(SETTLE);
    const settled = Number((await state(page)).pause);
    assert.ok(released > 11, `a held key steps (pause ${released})`);
    assert.ok(settled <= released + 1, `and stops when let go (pause ${released}, then ${settled})`);
    await page.close();
  });

  test("on a phone, seven taps on Step make seven pauses", { timeout: 120_000 }, async () => {
    const { page } = await open(here.browser, { phone: true });
    await page.goto(here.site.url + "deret.html");
    await until(page, "reading");
    await untilLater(page);
    await page.tap("#step");
    await untilPause(page, 1);
    for (let n = 0; n < 7; n += 1) {
      await page.tap("#step");
      await pause(200);
    }
    await untilPause(page, 8);
    await pause(SETTLE);
    assert.equal((await state(page)).pause, "8");
    await page.close();
  });

  test("Back shows the pauses before as they were; Step goes forward through them, then on", { timeout: 180_000 }, async () => {
    const { page, seen } = await opened(here, 58);
    const live = await view(page);
    assert.deepEqual([live.line, live.status, live.variables],
                     ["35", "Paused. Next to run: line 35.",
                      ["step =10 | 10", "total =55 | 55", "done =10 | 10", "index | not in scope here"]]);
    assert.deepEqual((await screen(page)).rows, [...TITLE, "0 1 3 6 10 15 21 28 36 45"]);
    assert.deepEqual(await heldView(page), { held: "", shown: "(nothing)", changed: true, note: null, box: true },
                     "std::endl on line 33 wrote the numbers out");
    for (const wanted of [57, 56, 55, 54]) await go(page, wanted, "#back");
    assert.deepEqual(await view(page), {
      state: "paused", line: "30", pause: "54", recorded: "", marked: ["        total += step;\n"],
      status: "Recorded pause 54 of 58. Next to run then: line 30. Changed: step = 10.",
      variables: ["step =10 | 10 changed", "total =45 | 45", "done =9 | 9", "index | not in scope here"],
      buttons: ["back", "step", "continue", "again"], table: true, focus: "back",
    });
    assert.deepEqual((await screen(page)).rows, TITLE, "the terminal as it was at pause 54");
    assert.deepEqual(await heldView(page), {
      held: NUMBERS, shown: NUMBERS_SHOWN, changed: false, note: NOTE, box: true,
    }, "what std::cout held at pause 54, since line 28 wrote 45 at pause 52");
    await go(page, 53, "#back");
    assert.equal((await heldView(page)).changed, true, "line 28 wrote 45 just before pause 53");
    await go(page, 54);
    assert.deepEqual(await inSight(page), { inBox: true, page: [0, 0] }, "line 30, at pause 54");

    await go(page, 55);
    assert.deepEqual((await view(page)).variables,
                     ["step =10 | 10", "total =55 | 55 changed", "done =9 | 9", "index | not in scope here"]);
    assert.deepEqual(await heldView(page), { held: NUMBERS, shown: NUMBERS_SHOWN, changed: false, note: NOTE, box: true });
    for (const wanted of [56, 57]) await go(page, wanted);
    assert.equal((await view(page)).status, "Recorded pause 57 of 58. Next to run then: line 33.");
    await go(page, 58);
    assert.deepEqual(await view(page), live, "the live pause again");
    assert.deepEqual((await screen(page)).rows, [...TITLE, "0 1 3 6 10 15 21 28 36 45"]);
    await go(page, 59);
    const shown = await view(page);
    assert.deepEqual([shown.line, shown.recorded, shown.status, shown.variables[0]],
                     ["36", null, "Paused. Next to run: line 36. Changed: step = 0.", "step =0 | 0 changed"]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("at std::cin.get() a step waits for a line, and Enter pauses at the next; the end; Step again", { timeout: 180_000 }, async () => {
    const { page, seen } = await opened(here, 104);
    assert.deepEqual((await screen(page)).rows, trimmed(LINES), "std::cin.sync() flushed the last line");
    await page.click("#step");
    await until(page, "reading");
    let shown = await view(page);
    assert.deepEqual([shown.status, shown.buttons, shown.table, shown.focus, shown.marked],
                     ["Line 49 waits for input: type a line in the terminal and press Enter.", ["enter"], true,
                      "TEXTAREA", ["    std::cin.get();\n"]]);
    await page.keyboard.type("ab");
    await page.keyboard.press("Enter");
    await untilPause(page, 105);
    shown = await view(page);
    assert.deepEqual([shown.line, shown.marked, shown.focus], ["50", ["    return 0;\n"], "step"]);
    assert.deepEqual(await inSight(page), { inBox: true, page: [0, 0] }, "line 50, at pause 105");
    assert.deepEqual((await screen(page)).rows, [...trimmed(LINES).slice(0, 5), `${LINES[5]}ab`]);

    await page.click("#step");
    await until(page, "exited");
    shown = await view(page);
    // The record stays, at its last pause, with the exit status told.
    assert.deepEqual([shown.status, shown.buttons, shown.table, shown.marked, (await state(page)).exitStatus,
                      shown.pause, shown.recorded],
                     ["deret has ended with exit status 0.", ["back", "step", "again"], true, ["    return 0;\n"],
                      "0", "105", ""]);
    // Back looks through it: the pause before, the terminal as it was then.
    await page.click("#back");
    await page.waitForFunction(() => document.documentElement.dataset.pause === "104", { timeout: CASE_WAIT });
    shown = await view(page);
    assert.deepEqual([shown.state, shown.line, shown.recorded, shown.status, shown.marked, shown.buttons],
                     ["exited", "49", "", "Recorded pause 104 of 105. Next to run then: line 49. " +
                      "The run has ended with exit status 0.", ["    std::cin.get();\n"], ["back", "step", "again"]]);
    assert.deepEqual((await screen(page)).rows, trimmed(LINES), "the terminal at pause 104, before the line was typed");
    // The timeline, to the first pause, and back to the last.
    for (const [at, line] of [[1, "18"], [105, "50"]]) {
      await slideTo(page, at);
      await page.waitForFunction((at) => document.documentElement.dataset.pause === String(at), { timeout: CASE_WAIT }, at);
      assert.equal((await view(page)).line, line);
    }
    assert.deepEqual((await screen(page)).rows, [...trimmed(LINES).slice(0, 5), `${LINES[5]}ab`]);

    // Step after the end: a new run (the third: the first ran until Step
    // dropped it), paused before line 18.
    await go(page, 1);
    shown = await view(page);
    assert.deepEqual([shown.line, shown.variables, (await state(page)).runs], ["18", START, "3"]);
    assert.deepEqual((await screen(page)).rows, []);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("Continue runs on as a normal run does; Run again while paused runs anew", { timeout: 120_000 }, async () => {
    // Each from a live pause, and from a recorded one: pause 7 of 9, with
    // nothing written between them; and pause 3 of 6, before the title and
    // the rule were written, which the terminal must show again as it goes on.
    for (const [button, runs, live, back] of [["#continue", "2", 9, 0], ["#again", "3", 9, 0],
                                              ["#continue", "2", 9, 2], ["#again", "3", 9, 2],
                                              ["#continue", "2", 6, 3]]) {
      const { page, seen } = await opened(here, live);
      for (let n = 1; n <= back; n += 1) await go(page, live - n, "#back");
      await page.click(button);
      await checkWaiting(page);
      const shown = await view(page);
      // Continue keeps the run's record in sight, at its last pause; Run
      // again is a normal run.
      const kept = button === "#continue" ? [true, [{ 9: "        total += step;\n", 6: "    int done = 0;\n" }[live]]]
        : [false, []];
      assert.deepEqual([shown.buttons, shown.table, shown.marked, shown.status, (await state(page)).runs],
                       [["enter", "step"], ...kept, "", runs], `${button}, ${back} back from ${live}`);
      await page.keyboard.press("Enter");
      await until(page, "exited");
      assert.equal((await state(page)).exitStatus, "0");
      assert.deepEqual(seen.errors, []);
      await page.close();
    }
  });

  test("Ctrl+C while paused ends the run with status 130, live or at a recorded pause", { timeout: 120_000 }, async () => {
    for (const back of [0, 3]) {
      const { page, seen } = await opened(here, 9);
      for (let n = 1; n <= back; n += 1) await go(page, 9 - n, "#back");
      await page.focus("#terminal textarea");
      await press(page, "KeyC");
      await until(page, "exited");
      const shown = await view(page);
      // the record kept, at its last pause
      assert.deepEqual([shown.status, shown.table, shown.marked, (await state(page)).exitStatus, shown.pause],
                       ["deret was interrupted with Ctrl+C and ended with exit status 130.", true,
                        ["        total += step;\n"], "130", "9"]);
      assert.deepEqual((await screen(page)).rows, [...TITLE, "^C"], `${back} back: the terminal as it is live`);
      assert.deepEqual(seen.errors, []);
      await page.close();
    }
  });

  test("the language switch keeps the pause", { timeout: 120_000 }, async () => {
    const { page, seen } = await opened(here, 9);
    await page.click('[data-language="id"]');
    const shown = await view(page);
    assert.deepEqual([shown.pause, shown.line, shown.status, shown.variables, shown.focus], [
      "9", "30", "Dijeda. Berikutnya dijalankan: baris 30. Berubah: step = 1.",
      ["step =1 | 1 berubah", "total =0 | 0", "done =0 | 0", "index | di luar ruang lingkupnya"], "step"]);
    assert.deepEqual(await page.evaluate(() => ["back", "step", "continue", "again"].map((id) =>
      document.getElementById(id).textContent).concat(document.querySelector("#variables caption").textContent)),
                     ["Mundur", "Langkah", "Lanjutkan", "Jalankan lagi", "Variabel main"]);
    assert.deepEqual([await page.$eval(".held figcaption", (caption) => caption.textContent), await heldView(page)], [
      "Ditahan std::cout, belum tampil",
      { held: "0 ", shown: "0\u2423", changed: false, box: true,
        note: "std::cout baru menuliskan isinya ke terminal di akhir baris dengan std::endl, " +
          "dan sebelum setiap operasi pada std::cin. Lihat komentar di baris 44." }]);
    await shot(page, "paused-id"); // inside the do ... while: README.id.md shows it
    await go(page, 10);
    assert.equal((await view(page)).status, "Dijeda. Berikutnya dijalankan: baris 31. Berubah: total = 1.");
    await go(page, 9, "#back");
    assert.equal((await view(page)).status,
                 "Jeda terekam 9 dari 10. Berikutnya dijalankan saat itu: baris 30. Berubah: step = 1.");
    await page.click('[data-language="en"]');
    await go(page, 10);
    await shot(page, "paused-en"); // README.md shows it
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("no accessibility violation while paused, light and dark; the phone's width", { timeout: 180_000 }, async () => {
    for (const scheme of ["light", "dark"]) {
      // Firefox takes its colour scheme at launch only.
      const dark = scheme === "dark" && BROWSER === "firefox" ? await launch({ dark: true }) : null;
      try {
        const { page } = await open(dark ?? here.browser);
        if (BROWSER === "chromium") await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        await page.goto(here.site.url + "deret.html");
        await until(page, "reading");
        await untilLater(page);
        await stepTo(page, 9);
        assert.deepEqual(await audit(page), [], `${scheme}, live`);
        await go(page, 8, "#back");
        assert.deepEqual(await audit(page), [], `${scheme}, recorded`);
        await page.close();
      } finally {
        if (dark) await close(dark);
      }
    }
    const { page, seen } = await opened(here, 9, { phone: true });
    const fits = await page.evaluate(() => ({
      wider: document.documentElement.scrollWidth > document.documentElement.clientWidth,
      outside: [...document.querySelectorAll(".controls button:not([hidden]), #variables, #held, #stepping .listing")]
        .filter((element) => element.getBoundingClientRect().right > document.documentElement.clientWidth).map((element) => element.id),
    }));
    assert.deepEqual(fits, { wider: false, outside: [] }, "on a 390 px phone");
    assert.deepEqual(await audit(page), [], "phone");
    await shot(page, "paused-phone");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // Stepping at random: Step (once, or many times in a row, pressed again
  // with Enter after its first click), Back,
  // Continue, Run again, a double-click on Step, Enter and Ctrl+C at the
  // terminal, each where the page offers it.  After each, the page must be
  // where a model of it says: the pause's number and line, or the wait, or
  // the end with its status.
  const PAUSE_LINES = [18, 19, 21, 22, 23, 26, ...Array(10).fill([28, 29, 30, 31, 32]).flat(), 33, 35, 36, 37, 38,
                       ...Array(10).fill([39, 40, 41, 38]).flat(), 47, 48, 49, 50];
  const stepping = fc.oneof(
    fc.record({ type: fc.constant("step"), times: fc.oneof(fc.constant(1), fc.integer({ min: 2, max: 110 })) }),
    fc.constantFrom(...["back", "continue", "again", "double", "enter", "ctrl+c"].map((type) => ({ type }))),
  );

  // What the page shows after a press, from what it showed: mode "waiting"
  // (the program waits for Enter, not stepping), "line" (a stepping run
  // waits for a line at std::cin.get()), "paused" at pause of the live
  // pauses, or "exited" with status; null where the press does nothing.
  function next(was, type) {
    const { mode, pause, live } = was;
    const go = (to) => (to <= live ? { mode: "paused", pause: to, live }
      : live === 104 ? { mode: "line", live } : live === 105 ? { mode: "exited", status: "0", kept: 105 }
        : { mode: "paused", pause: to, live: to });
    if (type === "step" || type === "double") {
      if (mode === "waiting" || mode === "exited") return { mode: "paused", pause: 1, live: 1 };
      if (mode !== "paused") return null;
      // a double-click steps twice, each click counting, while it is paused
      const once = go(pause + 1);
      return type === "double" && once.mode === "paused" ? next(once, "step") : once;
    }
    if (type === "back") return mode === "paused" && pause > 1 ? { ...was, pause: pause - 1 } : null;
    // Continue, Enter at the end and Ctrl+C keep a stepping run's record,
    // at its last pause (kept: its number)
    if (type === "continue") {
      return mode === "paused" ? (live < 105 ? { mode: "waiting", kept: live } : { mode: "exited", status: "0", kept: 105 })
        : null;
    }
    if (type === "again") return mode === "paused" || mode === "exited" ? { mode: "waiting" } : null;
    if (type === "enter") {
      return mode === "waiting" ? { mode: "exited", status: "0", kept: was.kept }
        : mode === "line" ? { mode: "paused", pause: 105, live: 105 } : null;
    }
    if (mode === "exited") return null;
    return { mode: "exited", status: "130", kept: mode === "waiting" ? was.kept : live }; // Ctrl+C
  }

  async function isAt(page, model, after) {
    const wanted = { waiting: "reading", line: "reading", paused: "paused", exited: "exited" }[model.mode];
    await page.waitForFunction((wanted, pause) => {
      const { state, pause: at } = document.documentElement.dataset;
      return state === wanted && (pause === undefined || at === String(pause));
    }, { timeout: CASE_WAIT, polling: 10 }, wanted, model.pause).catch(async () =>
      assert.fail(`after ${after}, not ${JSON.stringify(model)}: ${JSON.stringify(await state(page))}`));
    const shown = await page.evaluate(() => ({
      ...document.documentElement.dataset,
      marked: [...document.querySelectorAll('[aria-current="step"]')].map((line) =>
        [...line.parentNode.children].indexOf(line) + 1),
      back: document.getElementById("back").disabled,
      table: !document.getElementById("stepping").hidden,
    }));
    const where = `after ${after}, at ${JSON.stringify(model)}`;
    if (model.mode === "paused") {
      const line = PAUSE_LINES[model.pause - 1];
      assert.deepEqual([shown.line, shown.marked, shown.back, shown.table, "recorded" in shown],
                       [String(line), [line], model.pause === 1, true, model.pause < model.live], where);
    } else {
      // while a stepping run waits for a line, the line that waits stays
      // marked; a run's record kept shows its last pause
      const marked = model.mode === "line" ? [[49], true] : model.kept ? [[PAUSE_LINES[model.kept - 1]], true] : [[], false];
      assert.deepEqual([shown.marked, shown.table], marked, where);
      if (model.mode === "exited") assert.equal(shown.exitStatus, model.status, where);
    }
  }

  test("random presses of Step, Back, Continue, Run again, Enter and Ctrl+C", { timeout: 1_200_000 }, async () => {
    const { page, seen } = await open(here.browser);
    await checkRandom(fc.array(stepping, { minLength: 1, maxLength: 12 }), 15, async (presses) => {
      seen.errors.length = 0;
      await page.goto(here.site.url + "deret.html");
      await until(page, "reading", CASE_WAIT);
      await untilLater(page);
      let model = { mode: "waiting" };
      for (const [n, { type, times = 1 }] of presses.entries()) {
        for (let time = 0; time < times; time += 1) {
          const then = next(model, type);
          if (!then) break; // not offered here
          const after = `press ${n + 1} (${type}${times > 1 ? `, ${time + 1} of ${times}` : ""})`;
          if (type === "step" && time > 0) {
            await page.keyboard.press("Enter"); // on Step, which keeps the focus
          } else if (type === "enter" || type === "ctrl+c") {
            await page.focus("#terminal textarea");
            if (type === "enter") await page.keyboard.press("Enter");
            else await press(page, "KeyC");
          } else {
            await page.click(`#${type === "double" ? "step" : type}`, { count: type === "double" ? 2 : 1 });
          }
          await isAt(page, then, after);
          model = then;
        }
      }
      assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
    });
    await page.close();
  });
});
