// Steps through the page's program in a real browser, as a learner does,
// and writes every pause to TRACE.json as wasi-run.mjs --trace writes the
// module's: its line, what the page's table of main's variables shows
// there, a value or the reason for none, what it shows std::cout holds,
// and what its trace table shows the program wrote since the pause before.
// Each row of the trace table must show what the page showed at its pause;
// the table saved as CSV goes to TRACE.csv.
//
//     DERET_BROWSER=chromium|firefox node step-page.mjs [--code MAIN.cpp] --trace STEPS.json TRACE.json deret.html
//
// With --code, the page is opened with a link that holds MAIN.cpp
// (#code=...): the page compiles it, with the file beside it, and the
// changed program is the one stepped.
// STEPS.json is taken for wasi-run.mjs's sake and not read: the page has
// its own table, built in.  It presses "Step" from the program's first
// wait to its end (a click, then Enter, as the focus stays on it), and
// Enter in the terminal where the program waits for a line.
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { WAIT, close, launch, open, state, until } from "./browser.mjs";
import { encodeCode } from "../page/editing/code-link.js";

const given = process.argv.slice(2);
const code = given[0] === "--code" ? await encodeCode(readFileSync(given[1], "utf8")) : null;
if (code !== null) given.splice(0, 2);
if (given.length !== 4 || given[0] !== "--trace") {
  console.error("usage: node step-page.mjs [--code MAIN.cpp] --trace STEPS.json TRACE.json deret.html");
  process.exit(2);
}
const [, , traced, file] = given;
const REASONS = { notDeclared: "declaration", outOfScope: "scope", notRead: "type" };

const browser = await launch();
try {
  const { page, seen } = await open(browser);
  await page.goto(pathToFileURL(file).href + (code === null ? "" : `#code=${code}`));
  if (code !== null) {
    await page.waitForFunction(() => document.documentElement.dataset.program === "changed" &&
      document.documentElement.dataset.state === "reading", { timeout: 180_000, polling: 50 })
      .catch(async () => assert(false, `the changed program never ran: ${JSON.stringify(await state(page))}`));
  }
  await until(page, "reading");
  await page.waitForSelector("#step:not([hidden])", { timeout: WAIT });
  const pauses = [];
  for (let number = 1; ; number += 1) {
    // a click, then Enter on the button, which keeps the focus from pause to pause
    if (number === 1) await page.click("#step");
    else await page.keyboard.press("Enter");
    // the next pause, or the wait for a line, or the end
    await page.waitForFunction((number) => {
      const { state, pause } = document.documentElement.dataset;
      return (state === "paused" && pause === String(number)) || state === "reading" || state === "exited" ||
        state === "error";
    }, { timeout: WAIT, polling: 10 }, number).catch(async () =>
      assert(false, `no pause ${number}: ${JSON.stringify(await state(page))}`));
    let fields = await state(page);
    if (fields.state === "reading") {
      await page.keyboard.press("Enter");
      await page.waitForFunction((number) => document.documentElement.dataset.pause === String(number) ||
        document.documentElement.dataset.state === "exited", { timeout: WAIT, polling: 10 }, number);
      fields = await state(page);
    }
    if (fields.state === "exited") {
      assert(fields.exitStatus === "0", `the run ended with status ${fields.exitStatus}`);
      break;
    }
    assert(fields.state === "paused", `the page failed: ${JSON.stringify(fields)}`);
    pauses.push(await page.evaluate((REASONS) => ({
      line: Number(document.documentElement.dataset.line),
      depth: Number(document.documentElement.dataset.depth),
      variables: [...document.querySelectorAll("#variables [data-variable]")].map((row) =>
        "value" in row.dataset ? { name: row.dataset.variable, value: row.dataset.value }
          : { name: row.dataset.variable, reason: REASONS[row.querySelector(".reason")?.dataset.text],
              ...(row.cells[1].querySelector("code") && { type: row.cells[1].querySelector("code").textContent }) }),
      held: document.querySelector("#held[data-held]")?.dataset.held ?? null,
    }), REASONS));
  }
  // The trace table, row by row, and as CSV: the link is followed with its
  // download held back.
  const { rows, csv, name } = await page.evaluate((REASONS) => {
    const rows = [...document.querySelectorAll("#trace tbody tr")].map((row) => ({
      pause: Number(row.dataset.pause),
      line: Number(row.dataset.line),
      depth: Number(row.dataset.depth ?? 1),
      variables: [...row.querySelectorAll("[data-name]")].map((cell) =>
        "value" in cell.dataset ? { name: cell.dataset.name, value: cell.dataset.value }
          : { name: cell.dataset.name, reason: REASONS[cell.querySelector(".reason")?.dataset.text],
              ...(cell.dataset.reason === "type" && { type: cell.firstChild.textContent.trim() }) }),
      held: row.querySelector("[data-held]")?.dataset.held ?? null,
      written: row.querySelector("[data-written]").dataset.written,
    }));
    const save = document.getElementById("save-csv");
    document.addEventListener("click", (event) => event.preventDefault(), { once: true });
    save.click();
    const csv = decodeURIComponent(save.href.slice(save.href.indexOf(",") + 1));
    return { rows, csv, name: save.download };
  }, REASONS);
  assert(rows.length === pauses.length, `the trace table has ${rows.length} rows for ${pauses.length} pauses`);
  for (const [n, { pause, written, ...shown }] of rows.entries()) {
    const wanted = JSON.stringify(pauses[n]);
    assert(pause === n + 1 && JSON.stringify(shown) === wanted,
           `row ${n + 1} of the trace table: ${JSON.stringify({ pause, ...shown })}, not ${wanted}`);
    pauses[n].written = written;
  }
  assert(name === "deret-trace.csv", `the CSV is saved as ${name}`);
  assert(seen.errors.length === 0, `the page wrote errors: ${seen.errors.join("; ")}`);
  writeFileSync(traced, JSON.stringify(pauses));
  writeFileSync(traced.replace(/\.json$/, "") + ".csv", csv);
} finally {
  await close(browser);
}

function assert(holds, message) {
  if (!holds) throw new Error(message);
}
