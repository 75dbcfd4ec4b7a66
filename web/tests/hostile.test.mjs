// The page under hostile input: pastes of any size, and random sequences of
// keys, pastes and "Run again" at random moments, in a real browser.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html node --test hostile.test.mjs
//
// The random sequences are checked with fast-check: DERET_FC_RUNS sets how
// many (100 unless told: two minutes or so in both browsers), and
// DERET_FC_SEED runs the cases of another seed.  A failure is shrunk for
// three minutes at most, then told with the variable that replays that one
// case alone: DERET_FC_REPLAY=seed:path (checkRandom in browser.mjs).
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import fc from "fast-check";
import {
  BROWSER, CASE_WAIT, PAGE, SETTLE, WAIT, checkRandom, checkWaiting, clickStill, holdProgram, open, paste, pause, press, release,
  said, screen, scrolled, session, state, still, until, untilLater,
} from "./browser.mjs";

const x = (n) => "x".repeat(n);

// Until the screen shows these rows, the cursor where it is said to be.
async function shows(page, rows, cursor) {
  let shown = await screen(page);
  for (const end = Date.now() + WAIT; Date.now() < end && shown.cursor?.[1] !== cursor[1];) {
    await pause(50);
    shown = await screen(page);
  }
  assert.deepEqual(shown, { rows, cursor });
}

describe(`deret.html in ${BROWSER}, under hostile input`, () => {
  const here = session();

  test("a paste of any size, then Enter: at most 4095 characters kept", { timeout: 300_000 }, async () => {
    const { page, seen } = await open(here.browser);
    // After "45 " (26 columns) the paste wraps over 80 columns; the bottom
    // rows show its end.  Each size ends at another column.
    for (const [size, last] of [[4094, 40], [4095, 41], [4096, 41], [150_000, 41], [1_000_000, 41]]) {
      await page.goto(here.site.url + "deret.html");
      await checkWaiting(page);
      await paste(page, x(size));
      await shows(page, [...Array(9).fill(x(80)), x(last)], [9, last]);
      await page.keyboard.press("Enter");
      await until(page, "exited").catch((error) => assert.fail(`after a paste of ${size}: ${error.message}`));
      const fields = await state(page);
      assert.deepEqual([fields.exitStatus, fields.stdoutBytes], ["0", "192"], `after a paste of ${size}`);
    }
    assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
    await page.close();
  });

  test("a page whose end comes late: the program waits, and the rest comes in once it has all come", { timeout: 120_000 }, async () => {
    // As over a slow network, or on a busy machine whose parser falls
    // behind the program: the page's bytes stop inside its later part,
    // whose element is there by then with only half of its text.
    const bytes = readFileSync(PAGE);
    const cut = bytes.indexOf('<script type="application/gzip;base64" id="later">') + 2_000;
    let sendRest;
    const rest = new Promise((resolve) => { sendRest = resolve; });
    const server = createServer(async (request, response) => {
      response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      response.write(bytes.subarray(0, cut));
      await rest;
      response.end(bytes.subarray(cut));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const { page, seen } = await open(here.browser);
      const going = page.goto(`http://127.0.0.1:${server.address().port}/deret.html`, { timeout: 2 * WAIT });
      going.catch(() => {}); // awaited below, once the rest is sent
      await page.waitForFunction(() => ["reading", "error"].includes(document.documentElement.dataset.state),
                                 { timeout: WAIT, polling: 50 });
      await pause(SETTLE);
      assert.deepEqual([(await state(page)).state, await said(page), await page.evaluate(() => document.readyState),
                        await page.$("#notices")], ["reading", "", "loading", null], "while the page's end has not come");
      sendRest();
      await going;
      await untilLater(page);
      await page.click("#step");
      await page.waitForFunction(() => document.documentElement.dataset.pause === "1", { timeout: WAIT, polling: 50 })
        .catch(async () => assert.fail(`no first pause: ${JSON.stringify(await state(page))}, ${await said(page)}`));
      assert.deepEqual(seen.errors, []);
      await page.close();
    } finally {
      sendRest();
      server.close();
    }
  });

  test("an error nobody handles is shown, and stays", { timeout: 120_000 }, async () => {
    // Each is planted as a script of the page's own: browsers tell a page
    // little or nothing of errors in a script that a test runs from outside.
    for (const [what, planted] of [
      ["thrown", "setTimeout(() => { throw new Error('planted fault'); });"],
      ["a promise rejected", "Promise.reject(new Error('planted fault'));"],
      // as xterm-pty does with an error thrown in a listener it calls
      ["caught and only logged", "try { throw new Error('planted fault'); } catch (error) { console.error(error); }"],
    ]) {
      const { page } = await open(here.browser);
      await page.goto(here.site.url + "deret.html");
      await checkWaiting(page);
      await page.evaluate((code) => {
        const script = document.createElement("script");
        script.textContent = code;
        document.body.append(script);
      }, planted);
      await until(page, "error").catch((error) => assert.fail(`${what}: ${error.message}`));
      await page.keyboard.press("Enter");
      await pause(500);
      assert.equal((await state(page)).state, "error", `${what}: the error was overwritten`);
      assert.equal(await page.$eval("[role=status]", (e) => e.textContent),
                   "deret stopped with an error: Error: planted fault", what);
      await page.close();
    }
  });

  test("keys never scroll the page, while the program waits or after it has ended", { timeout: 300_000 }, async () => {
    const keys = [" ", "PageDown", "PageUp", "ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft", "End", "Home"];
    for (const phone of [false, true]) {
      const { page, seen } = await open(here.browser, { phone });
      for (const when of ["reading", "exited"]) {
        const where = `${when}${phone ? " on a phone" : ""}`;
        await page.goto(here.site.url + "deret.html");
        await checkWaiting(page);
        if (when === "exited") { // a line longer than the terminal, as a random case once typed
          await paste(page, x(3_904) + "\r");
          await until(page, "exited");
        }
        await untilLater(page); // the page as long as it gets
        // The terminal at the top of the window: the page can scroll either
        // way, and what is typed shows where it is.
        const top = await page.evaluate(() => {
          document.getElementById("source").open = true; // a phone's page is no longer than its screen
          scrollTo(0, document.getElementById("terminal").getBoundingClientRect().top);
          return scrollY;
        });
        assert.ok(top > 0, `${where}: nothing above the terminal`);
        await still(page);
        for (const key of keys) {
          await page.keyboard.press(key);
          await still(page);
          assert.deepEqual(await scrolled(page), [0, top], `${JSON.stringify(key)}, ${where}, scrolled the page`);
        }
        await page.keyboard.type(",@ `x$Cx7J");
        await still(page);
        assert.deepEqual(await scrolled(page), [0, top], `typing, ${where}, scrolled the page`);
        assert.equal((await state(page)).state, when, where);
      }
      assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
      await page.close();
    }
  });

  // The actions, each as the keys it gives the terminal where it has any.
  const ENTER = "\r", CTRL_C = "\x03", CTRL_D = "\x04", CTRL_V = "\x16";
  const CONTROL = { "Ctrl+U": ["KeyU", "\x15"], "Ctrl+W": ["KeyW", "\x17"], "Ctrl+V": ["KeyV", CTRL_V],
                    "Ctrl+C": ["KeyC", CTRL_C], "Ctrl+D": ["KeyD", CTRL_D] };
  const action = fc.oneof(
    fc.record({ type: fc.constant("type"), text: fc.stringMatching(/^[ -~]{1,12}$/) }),
    fc.record({ type: fc.constant("paste"),
                size: fc.oneof(fc.integer({ min: 1, max: 100 }), fc.integer({ min: 3_900, max: 4_300 }),
                               fc.constantFrom(20_000, 150_000)),
                enter: fc.boolean() }),
    fc.constantFrom(...["Backspace", "Enter", ...Object.keys(CONTROL)].map((key) => ({ type: "key", key }))),
    fc.constant({ type: "again" }),
  );
  const keysOf = (step) =>
    step.type === "type" ? step.text
      : step.type === "paste" ? x(step.size) + (step.enter ? ENTER : "")
        : step.type === "key" ? (step.key === "Enter" ? ENTER : step.key === "Backspace" ? "\x7f" : CONTROL[step.key][1])
          : "";

  async function perform(page, step) {
    if (step.type === "type") await page.keyboard.type(step.text);
    else if (step.type === "paste") await paste(page, keysOf(step));
    else if (step.type === "key" && step.key in CONTROL) await press(page, CONTROL[step.key][0]);
    else if (step.type === "key") await page.keyboard.press(step.key);
    else if (await page.$eval("#again", (e) => !e.hidden)) await clickStill(page, "#again");
  }

  // Which of the keys ends a wait, and how: a line end always does (even
  // after Ctrl+V), Ctrl+D and Ctrl+C unless Ctrl+V made them literal.
  function ending(keys, literal) {
    for (const key of keys) {
      if (key === ENTER) return { key, literal: false };
      if (!literal && (key === CTRL_C || key === CTRL_D)) return { key, literal: false };
      literal = !literal && key === CTRL_V;
    }
    return { key: null, literal };
  }

  test("random keys, pastes and Run again, at random moments", { timeout: 1_200_000 }, async () => {
    const { page, seen } = await open(here.browser);
    await holdProgram(page);
    const sequence = fc.record({ loading: fc.array(action, { maxLength: 4 }),
                                 after: fc.array(action, { minLength: 1, maxLength: 8 }) });
    await checkRandom(sequence, 100, ({ loading, after }) => runCase(page, seen, loading, after));
    await page.close();
  });

  // One random case: the keys typed while the page loads, then the others.
  // No key moves the page, whatever the state; only a click on "Run again"
  // may bring the button into view.
  async function runCase(page, seen, loading, after) {
    seen.errors.length = 0;
    await page.goto(here.site.url + "deret.html");
    let where = await scrolled(page);
    const unmoved = async (step) => {
      await still(page);
      assert.deepEqual(await scrolled(page), where, `the page scrolled after ${JSON.stringify(step)}`);
    };
    let literal = false; // the last key was a Ctrl+V, so the next is kept literally
    let lineEnded = false;
    for (const step of loading) {
      if (step.type === "again") continue; // there is no button yet
      await perform(page, step);
      await unmoved(step);
      const end = ending(keysOf(step), literal);
      literal = end.literal;
      lineEnded ||= end.key === ENTER;
    }
    await release(page);
    await page.waitForFunction(() => ["reading", "exited", "error"].includes(document.documentElement.dataset.state),
                               { timeout: WAIT, polling: 20 });
    let fields = await state(page);
    if (lineEnded) assert.deepEqual([fields.state, fields.exitStatus], ["exited", "0"], "a line typed ahead was not read");
    for (const step of after) {
      const before = (await state(page)).state;
      await perform(page, step);
      if (step.type === "again") {
        await still(page);
        where = await scrolled(page);
      } else {
        await unmoved(step);
      }
      if (before === "exited") {
        if (step.type === "again") {
          await until(page, "reading", CASE_WAIT); // what was left never reaches the new run
          literal = false;
        }
        continue; // no key reaches a program that has ended
      }
      const end = ending(keysOf(step), literal);
      literal = end.literal;
      if (end.key) {
        await until(page, "exited", CASE_WAIT);
        fields = await state(page);
        assert.equal(fields.exitStatus, end.key === CTRL_C ? "130" : "0", `exit status after ${JSON.stringify(step)}`);
      } else {
        fields = await state(page);
        assert.equal(fields.state, "reading", `the wait ended after ${JSON.stringify(step)}`);
      }
    }
    fields = await state(page);
    assert.ok(["reading", "exited"].includes(fields.state), `the page is ${fields.state}`);
    assert.equal(fields.stdoutBytes, "192");
    assert.deepEqual(seen.errors, [], "the page wrote errors to the console");
  }
});
