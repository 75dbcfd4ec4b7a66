// What the stepping tests share: pressing a control and waiting for the
// pause it brings, stepping on to a pause, and a page opened at the wait.
import assert from "node:assert/strict";
import { WAIT, open, state, until, untilLater } from "./browser.mjs";

// Clicks selector and waits for pause number wanted to be shown.
export async function go(page, wanted, selector = "#step") {
  await page.click(selector);
  await untilPause(page, wanted);
}

// (with the whole trace table: after a run to a late pause, the rows
// before the box's go in after its frame, while the table is aria-busy)
export async function untilPause(page, wanted) {
  await page.waitForFunction((wanted) => {
    const { state, pause } = document.documentElement.dataset;
    return state === "paused" && pause === String(wanted) && !document.querySelector("#trace[aria-busy]");
  }, { timeout: WAIT, polling: 10 }, wanted)
    .catch(async () => assert.fail(`no pause ${wanted}: ${JSON.stringify(await state(page))}, status ` +
                                   JSON.stringify(await page.evaluate(() => document.getElementById("status").textContent))));
}

// The timeline moved to pause number wanted, as a learner drags it.
export const slideTo = (page, wanted) => page.$eval("#timeline", (input, wanted) => {
  input.value = String(wanted);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}, wanted);

// Steps on, from where the page is, to pause number wanted.
export async function stepTo(page, wanted) {
  for (let at = Number((await state(page)).pause ?? 0); at < wanted; at += 1) await go(page, at + 1);
}

// A page whose program waits, with its source in place, paused at pause
// number first (none: not stepped).
export async function opened(here, first = 1, { phone = false, browser = here.browser } = {}) {
  const { page, seen } = await open(browser, { phone });
  await page.goto(here.site.url + "deret.html");
  await until(page, "reading");
  await untilLater(page);
  if (first) await stepTo(page, first);
  return { page, seen };
}
