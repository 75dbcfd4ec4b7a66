// The learner's own change, in a real browser: Edit the program, the
// editor, Compile and run with the compiler from the file beside the page,
// what the compiler says, the text kept across a reload, Restore the
// original, the link that holds a changed program, and a changed program
// run and stepped as the page's own is, bad ones included.
//
//     DERET_BROWSER=chromium|firefox DERET_PAGE=deret.html DERET_COMPILER=deret-V-compiler.css \
//     DERET_CHANGES=web/tests/learner-changes DERET_SCREENSHOTS=folder node --test editing.test.mjs
//
// Each program is compiled once: the compiler is the slow part.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, existsSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import {
  BROWSER, PAGE, WAIT, audit, close, launch, open, press, said, screen, serve, shot, state, trimmed, until, untilLater,
} from "./browser.mjs";
import { go, slideTo, untilPause } from "./steps.mjs";
import { clickStill, pause, paste } from "./browser.mjs";
import { COMPILED, compileAndRun, editing, editorText, keepOutput, saved, typeIn } from "./edits.mjs";
import { encodeCode } from "../page/editing/code-link.js";

const COMPILER = process.env.DERET_COMPILER;
const CHANGES = process.env.DERET_CHANGES;

const here = {};
before(async () => {
  assert.ok(PAGE && COMPILER, "DERET_PAGE and DERET_COMPILER must name the page and the file beside it");
  here.folder = mkdtempSync(join(tmpdir(), "deret-edit-"));
  copyFileSync(PAGE, join(here.folder, "deret.html"));
  copyFileSync(COMPILER, join(here.folder, basename(COMPILER)));
  here.alone = mkdtempSync(join(tmpdir(), "deret-alone-"));
  copyFileSync(PAGE, join(here.alone, "deret.html"));
  here.browser = await launch();
});
after(async () => {
  if (here.browser) await close(here.browser);
  for (const folder of [here.folder, here.alone]) if (folder) rmSync(folder, { recursive: true, force: true });
});

const pageUrl = (hash = "", folder = here.folder) => `file://${join(folder, "deret.html")}${hash}`;

// How many compiles the page asks of its compiler: in window.compilesAsked.
function countCompiles() {
  window.compilesAsked = 0;
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.compile) window.compilesAsked += 1;
    return post.call(this, message, ...rest);
  };
}

// A page opened from disk, its program waiting and its later part in.
async function opened(hash = "", folder = here.folder, ...scripts) {
  const { page, seen } = await open(here.browser);
  await page.evaluateOnNewDocument(keepOutput);
  for (const script of scripts) await page.evaluateOnNewDocument(script);
  await page.goto(pageUrl(hash, folder));
  if (!hash) {
    await until(page, "reading");
    await untilLater(page);
  }
  return { page, seen };
}

const source = readFileSync(join(import.meta.dirname, "../../src/main.cpp"), "utf8");
// deret with the first loop's bound changed: five rounds
const fewer = source.replace("} while (done != 10);", "} while (done != 5);");

describe(`editing the program in ${BROWSER}`, () => {
  test("Edit the program brings the editor, holding the page's own source", async () => {
    const { page, seen } = await opened();
    await editing(page);
    assert.equal(await editorText(page), source);
    assert.deepEqual(await audit(page), [], "axe, with the editor open");
    await shot(page, `editing-${BROWSER}`);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a changed program compiles, runs in the terminal, and says it is changed", async () => {
    const { page } = await opened();
    await editing(page);
    assert.ok(fewer !== source, "the source has no such loop to change");
    await typeIn(page, fewer);
    await compileAndRun(page);
    const fields = await state(page);
    assert.equal(fields.state, "reading");
    assert.equal(fields.program, "changed");
    await shot(page, `editing-ran-${BROWSER}`);
    assert.deepEqual((await screen(page)).rows, [
      "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT",
      "---------------------------------------------------",
      "Dengan Loop while",
      "0 1 3 6 10",
      "Dengan Loop for",
      "0 1 3 6 10 15 21 28 36 45",
    ]);
    await page.close();
  });

  test("a compile error is listed with its line and counted in the status", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, "int main() {\n  return x;\n}\n");
    await compileAndRun(page);
    assert.equal((await state(page)).state, "compile-failed");
    const listed = await page.evaluate(() => [...document.querySelectorAll("#diagnostics li")].map((item) =>
      ({ ...item.dataset, text: item.querySelector(".at").textContent })));
    assert.deepEqual(listed.map(({ line, column, severity }) => [line, column, severity]), [["2", "10", "error"]]);
    assert.equal(listed[0].text, "main.cpp:2:10: error: use of undeclared identifier 'x'");
    assert.equal(await said(page), "main.cpp did not compile: 1 error. The compiler's messages are below the editor.");
    await page.close();
  });

  // A first course's changes (learner-changes/): what each writes, with
  // its input typed a line at a time, is what g++'s build wrote.
  test("each change a first course asks for runs as g++ built it", async () => {
    assert.ok(CHANGES, "DERET_CHANGES must name the folder of changes");
    const { page, seen } = await opened();
    await editing(page);
    const names = readdirSync(CHANGES).filter((name) => name.endsWith(".out")).map((name) => name.slice(0, -4)).sort();
    assert.ok(names.length >= 8, names.join(" "));
    for (const name of names) {
      const input = existsSync(join(CHANGES, `${name}.in`))
        ? readFileSync(join(CHANGES, `${name}.in`), "utf8").replace(/\n$/, "").split("\n") : [];
      await typeIn(page, readFileSync(join(CHANGES, `${name}.cpp`), "utf8"));
      await page.evaluate(() => { window.programOutput = []; });
      await compileAndRun(page, ["reading", "exited"]);
      // the whole input typed at the first wait, a line at a time, as typed ahead
      if ((await state(page)).state === "reading") await paste(page, `${[...input, ""].join("\r")}`.replace(/^$/, "\r"));
      await until(page, "exited");
      const fields = await state(page);
      assert.equal(fields.exitStatus, "0", name);
      assert.equal(fields.program, "changed", name);
      const written = Buffer.from(await page.evaluate(() => window.programOutput));
      assert.equal(written.toString("latin1"), readFileSync(join(CHANGES, `${name}.out`), "latin1"), name);
      assert.equal(fields.stdoutBytes, String(written.length), name);
    }
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("the text is kept across a reload; Restore brings the original back, and Undo the change", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, fewer);
    await page.reload();
    await until(page, "reading");
    await untilLater(page);
    await editing(page);
    assert.equal(await editorText(page), fewer, "the changed text is not kept");
    await page.click("#restore");
    await page.waitForFunction(`(${saved})() === ${JSON.stringify(source)}`, { timeout: WAIT })
      .catch(() => assert.fail("Restore did not bring the original back"));
    await page.click("#editor .cm-content");
    await press(page, "KeyZ");
    await page.waitForFunction(`(${saved})() === ${JSON.stringify(fewer)}`, { timeout: WAIT })
      .catch(() => assert.fail("Undo after Restore did not bring the change back"));
    await page.click("#restore");
    await page.reload();
    await until(page, "reading");
    await untilLater(page);
    await editing(page);
    assert.equal(await editorText(page), source, "after Restore, a reload still has the change");
    await page.close();
  });

  test("the address holds the changed program: another page runs it, to the pause it names", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, fewer);
    await compileAndRun(page);
    await page.waitForFunction(() => location.hash.startsWith("#code="), { timeout: WAIT })
      .catch(() => assert.fail("the address does not hold the changed program"));
    const hash = await page.evaluate(() => location.hash);
    await page.close();
    // the same program, in a page that has never been edited: run as it
    // was compiled then, the compiler asked for nothing
    const other = await opened(`${hash}&pause=9`, here.folder, countCompiles);
    await untilPause(other.page, 9);
    assert.equal(await other.page.evaluate(() => window.compilesAsked), 0, "the program compiled again");
    const fields = await state(other.page);
    assert.equal(fields.program, "changed");
    assert.equal(fields.line, "30");
    assert.equal(await editorText(other.page), fewer);
    assert.match(await said(other.page), /The program came from the link\.$/);
    // a text compiled before, once changed, is compiled
    await typeIn(other.page, `${fewer}// changed\n`);
    await compileAndRun(other.page);
    assert.equal(await other.page.evaluate(() => window.compilesAsked), 1);
    await other.page.close();
  });

  test("a run of 2,004 pauses: the trace table holds only the rows around its box; the timeline, scrolling and the keys reach any", { timeout: 180_000 }, async () => {
    const counting = "#include <iostream>\nint main() {\n  int total = 0;\n  for (int i = 0; i < 1000; i++) {\n" +
      "    total += i;\n  }\n  std::cout << total << std::endl;\n  return 0;\n}\n";
    const { page } = await opened(`#code=${await encodeCode(counting)}&pause=2004`);
    await untilPause(page, 2004);
    await page.$eval(".trace .box", (box) => box.scrollIntoView({ block: "center" }));
    const table = () => page.evaluate(() => {
      const current = document.querySelector('#trace tbody tr[aria-current="true"]');
      const box = document.querySelector(".trace .box").getBoundingClientRect();
      const at = current?.getBoundingClientRect();
      return {
        rows: document.querySelectorAll("#trace tbody tr[data-pause]").length,
        count: document.getElementById("trace").getAttribute("aria-rowcount"),
        current: current && [current.dataset.pause, current.getAttribute("aria-rowindex")],
        inBox: Boolean(at) && at.top >= box.top && at.bottom <= box.bottom + 1,
        pause: document.documentElement.dataset.pause, line: document.documentElement.dataset.line,
      };
    });
    const rowsAtMost = 400;
    let now = await table();
    assert.deepEqual([now.count, now.current, now.inBox, now.line], ["2005", ["2004", "2005"], true, "8"]);
    assert.ok(now.rows <= rowsAtMost, `${now.rows} rows in the document`);
    // The timeline, to a pause far up: it and its row, in the box.
    await slideTo(page, 5);
    await untilPause(page, 5);
    await page.waitForFunction(() => document.querySelector('#trace tbody tr[aria-current="true"]')?.dataset.pause === "5",
                               { timeout: WAIT });
    await pause(100); // the row brought into the box
    now = await table();
    assert.deepEqual([now.current, now.inBox, now.line], [["5", "6"], true, "5"]);
    assert.ok(now.rows <= rowsAtMost, `${now.rows} rows in the document`);
    // Scrolling the box to its end brings the last rows in.
    await page.$eval(".trace .box", (box) => { box.scrollTop = box.scrollHeight; });
    await page.waitForSelector('#trace tbody tr[data-pause="2004"]', { timeout: WAIT });
    assert.ok((await table()).rows <= rowsAtMost);
    // The keys: from pause 1,000, two hundred rows up, across the rows in.
    await slideTo(page, 1000);
    await untilPause(page, 1000);
    await pause(100);
    await page.focus('#trace tbody tr[aria-current="true"]');
    for (let n = 0; n < 200; n += 1) await page.keyboard.press("ArrowUp");
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.pause), "800");
    await page.keyboard.press("Enter");
    await untilPause(page, 800);
    now = await table();
    assert.deepEqual([now.current, now.line], [["800", "801"], "4"]);
    assert.ok(now.rows <= rowsAtMost, `${now.rows} rows in the document`);
    await page.close();
  });

  test("a run past 2,000,000 pauses records no further, says so, runs on, and Stop still ends it", { timeout: 300_000 }, async () => {
    const endless = "int main() {\n  long total = 0;\n  for (long i = 0; ; i++) {\n    total += i;\n  }\n}\n";
    const { page } = await opened(`#code=${await encodeCode(endless)}&pause=3000000`);
    await page.waitForFunction(() => /^The record is full/.test(document.getElementById("status").textContent),
                               { timeout: 240_000, polling: 200 })
      .catch(async () => assert.fail(`the record never filled: ${await said(page)} ${JSON.stringify(await state(page))}`));
    assert.equal(await said(page), "The record is full: it holds 2,000,000 pauses, the most the page keeps of a run. " +
                 "The program runs on without pausing; Stop, or Ctrl+C in the terminal, stops it.");
    assert.equal((await state(page)).state, "running");
    const rows = () => page.evaluate(() => [document.querySelectorAll("#trace tbody tr[data-pause]").length,
      document.getElementById("trace").getAttribute("aria-rowcount"),
      document.querySelector('#trace tbody tr[aria-current="true"]')?.dataset.pause]);
    const [inDocument, count, current] = await rows();
    assert.deepEqual([count, current], ["2000001", "2000000"]);
    assert.ok(inDocument <= 400, `${inDocument} rows in the document`);
    await pause(1_000); // it runs on, recording nothing
    assert.deepEqual(await rows(), [inDocument, count, current]);
    await page.click("#stop");
    await until(page, "exited", 5_000);
    assert.deepEqual([(await state(page)).exitStatus, (await state(page)).pause], ["130", "2000000"]);
    // The record is looked through: taller than a browser lays out, the
    // rows still follow the timeline and the box's scroll.
    const inSight = () => page.evaluate(() => {
      const box = document.querySelector(".trace .box").getBoundingClientRect();
      const head = box.top + document.querySelector("#trace thead").offsetHeight; // it stays at the box's top
      return [...document.querySelectorAll("#trace tbody tr[data-pause]")].filter((row) => {
        const { top, bottom } = row.getBoundingClientRect();
        return bottom > head && top < box.bottom;
      }).map((row) => Number(row.dataset.pause));
    });
    await slideTo(page, 1_000_000);
    await page.waitForFunction(() => document.documentElement.dataset.pause === "1000000" &&
      document.querySelector('#trace tbody tr[aria-current="true"]')?.dataset.pause === "1000000", { timeout: WAIT });
    assert.ok((await inSight()).includes(1_000_000), `rows in sight: ${await inSight()}`);
    // Scrolled, the rows in sight move as far as the offset stands for: a
    // row in the document is 20 to 30 px high, and one the spacers stand
    // for 4 px (8,000,000 px for 2,000,000 rows).
    let from = (await inSight())[0];
    for (const [by, least, most] of [[240, 8, 12], [3_000, 100, 770], [3_000, 100, 770], [-24_000, 800, 6_020],
                                     [3_000_000, 100_000, 750_020]]) {
      await page.$eval(".trace .box", (box, by) => { box.scrollTop += by; }, by);
      await pause(300);
      const seen = await inSight();
      assert.ok(seen.length >= 5 && seen.every((n, k) => k === 0 || n === seen[k - 1] + 1), `rows in sight: ${seen}`);
      const moved = seen[0] - from;
      assert.ok(Math.sign(moved) === Math.sign(by) && Math.abs(moved) >= least && Math.abs(moved) <= most,
                `scrolled by ${by} px: from pause ${from} to ${seen[0]}`);
      assert.ok((await rows())[0] <= 400);
      from = seen[0];
    }
    await page.close();
  });

  test("a link to a pause past a read: the wait is told, and the line typed runs on to the next pause", { timeout: 120_000 }, async () => {
    const reads = "#include <iostream>\nint main() {\n  int n = 0;\n  std::cin >> n;\n  n += 1;\n  return n;\n}\n";
    const { page, seen } = await opened(`#code=${await encodeCode(reads)}&pause=9`);
    await until(page, "reading", COMPILED);
    assert.equal(await said(page), "The address names pause 9, but the program waits for input after pause 2, " +
                 "at line 4: type a line in the terminal and press Enter. The program came from the link.");
    await page.focus("#terminal textarea");
    await page.keyboard.type("41");
    await page.keyboard.press("Enter");
    await untilPause(page, 3);
    assert.deepEqual([(await state(page)).line, await said(page)], ["5", "Paused. Next to run: line 5. Changed: n = 41."]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a code that cannot be read: told, and the page runs its own program", async () => {
    for (const [code, reason] of [["%%%", "it is not in base64url"], ["AAAA", "it is not compressed as a link's program is"]]) {
      const { page } = await opened(`#code=${code}`);
      const told = `The program in the address could not be read (${reason}), so the page runs its own program.`;
      await page.waitForFunction((told) => document.getElementById("status").textContent === told, { timeout: WAIT }, told)
        .catch(async () => assert.fail(`${code}: the status says ${await said(page)}`));
      const fields = await state(page);
      assert.equal(fields.state, "reading", code);
      assert.equal(fields.program, undefined, code);
      await page.close();
    }
  });

  test("an endless loop: the page answers, and Ctrl+C ends it", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, "int spin(int n) {\n  for (;;) { n = n * 3 + 1; }\n  return n;\n}\nint main() {\n  int start = 1;\n  return spin(start);\n}\n");
    await compileAndRun(page, ["running"]);
    // A click's worth of work on the page: it must answer at once, while
    // the program loops (a page that froze would not answer at all).
    for (let n = 0; n < 5; n += 1) {
      const started = Date.now();
      const answered = await Promise.race([
        page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 0))),
        pause(1_000).then(() => false),
      ]);
      assert.ok(answered && Date.now() - started < 1_000, "the page did not answer while the program looped");
      await pause(100);
    }
    await page.focus("#terminal textarea");
    const pressed = Date.now();
    await press(page, "KeyC");
    await until(page, "exited", 5_000);
    assert.ok(Date.now() - pressed < 1_500, `Ctrl+C took ${Date.now() - pressed} ms`);
    assert.equal((await state(page)).exitStatus, "130");
    await page.close();
  });

  test("Stop ends an endless loop, a flood, and an endless loop under Continue, each within a second", async () => {
    const spin = "int spin(int n) {\n  for (;;) { n = n * 3 + 1; }\n  return n;\n}\n" +
      "int main() {\n  int start = 1;\n  return spin(start);\n}\n";
    const flood = "#include <cstdio>\nint main() {\n  long n = 0;\n  for (;;) std::printf(\"line %ld\\n\", n++);\n}\n";
    const cases = [
      ["an endless loop", spin, false, "The changed program runs. Stop, or Ctrl+C in the terminal, stops it."],
      ["a flood", flood, false, "The changed program runs. Stop, or Ctrl+C in the terminal, stops it."],
      ["an endless loop under Continue", spin, true,
       "The program runs on without pausing. Stop, or Ctrl+C in the terminal, stops it."],
    ];
    const { page } = await opened();
    await editing(page);
    for (const [name, text, stepped, status] of cases) {
      await typeIn(page, text);
      await compileAndRun(page, ["running"]);
      if (stepped) { // stopped first, then stepped: Step is offered once it has ended
        await page.click("#stop");
        await until(page, "exited", 5_000);
        await page.click("#step");
        await untilPause(page, 1);
        await page.click("#continue");
        await until(page, "running", 5_000);
      }
      await pause(500);
      assert.equal(await said(page), status, name);
      const answered = await Promise.race([page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 0))),
                                           pause(1_000).then(() => false)]);
      assert.ok(answered, `${name}: the page did not answer`);
      // From the click to the end, timed in the page.
      await page.evaluate(() => {
        window.stopTook = new Promise((resolve) => {
          const from = performance.now();
          setTimeout(() => resolve(Infinity), 5_000);
          new MutationObserver((changes, observer) => {
            if (document.documentElement.dataset.state !== "exited") return;
            observer.disconnect();
            resolve(performance.now() - from);
          }).observe(document.documentElement, { attributes: true, attributeFilter: ["data-state"] });
        });
      });
      await page.click("#stop");
      const took = await page.evaluate(() => window.stopTook);
      assert.ok(took < 1_000, `${name}: Stop took ${Math.round(took)} ms`);
      assert.deepEqual([(await state(page)).exitStatus, await said(page)],
                       ["130", "deret was interrupted with Ctrl+C and ended with exit status 130."], name);
    }
    await page.close();
    // On a phone, by touch, in Indonesian.
    const phone = await open(here.browser, { phone: true });
    await phone.page.goto(pageUrl());
    await until(phone.page, "reading");
    await untilLater(phone.page);
    await phone.page.tap('[data-language="id"]');
    await editing(phone.page);
    await typeIn(phone.page, spin);
    await phone.page.tap("#compile");
    await until(phone.page, "running", COMPILED);
    assert.equal(await said(phone.page),
                 "Program yang diubah sedang berjalan. Tekan Hentikan, atau Ctrl+C di terminal, untuk menghentikannya.");
    const started = Date.now();
    await phone.page.tap("#stop");
    await until(phone.page, "exited", 5_000);
    assert.ok(Date.now() - started < 1_500, `Stop by touch took ${Date.now() - started} ms`);
    assert.equal(await said(phone.page), "deret dihentikan dengan Ctrl+C dan selesai dengan status keluar 130.");
    await phone.page.tap('[data-language="en"]'); // the choice is kept for the tests that follow
    await phone.page.close();
  });

  test("each error a first course meets most is explained in Indonesian, and choosing it goes to its place", async () => {
    // [the program, the compiler's message, its explanation in Indonesian]
    const cases = [
      ["#include <iostream>\nint main() {\n  int x = 1\n  std::cout << x;\n}\n",
       "main.cpp:3:12: error: expected ';' at end of declaration",
       "Setiap pernyataan diakhiri titik koma: tambahkan ; di akhir pernyataan sebelum titik ini " +
       "(sering kali di baris sebelumnya)."],
      ["int main() {\n  return y;\n}\n",
       "main.cpp:2:10: error: use of undeclared identifier 'y'",
       "Nama y belum dideklarasikan di sini. Periksa ejaan dan huruf besar-kecilnya, lalu deklarasikan sebelum " +
       "Anda memakainya (variabel yang dideklarasikan di dalam { } hanya ada di sana)."],
      ["int main() {\n  if (1) {\n  return 0;\n}\n",
       "main.cpp:4:2: error: expected '}'",
       "Ada { yang belum ditutup: setiap blok yang dibuka dengan { perlu } sendiri. Hitung pasangannya, atau " +
       "lihat indentasi untuk menemukan yang kurang."],
      ["#include <iostream>\nint main() {\n  std::cout << (1 + 2;\n}\n",
       "main.cpp:3:22: error: expected ')'",
       "Ada ( yang belum ditutup: setiap ( perlu ) sendiri sebelum pernyataan berakhir."],
      ["#include <string>\nint main() {\n  int x;\n  std::string s = \"a\";\n  x = s;\n}\n",
       "main.cpp:5:7: error: assigning to 'int' from incompatible type 'std::string' (aka 'basic_string<char>')",
       "Nilai ini tidak cocok dengan tipe tujuannya, misalnya teks yang dimasukkan ke int: berikan nilai dengan " +
       "tipe yang benar, atau ubah tipe variabelnya."],
      ["int main() {\n  std::cout << 1;\n}\n",
       "main.cpp:2:3: error: use of undeclared identifier 'std'",
       "std dideklarasikan oleh header pustaka standar: tambahkan #include <iostream> di awal berkas, juga " +
       "header untuk hal lain yang Anda pakai, misalnya <string>."],
      ["#include <iostream>\nint main() {\n  std::cot << 1;\n}\n",
       "main.cpp:3:8: error: no member named 'cot' in namespace 'std'",
       "std tidak punya cot di sini: periksa ejaannya (std::cout, std::cin, std::endl), atau tambahkan #include " +
       "untuk header yang mendeklarasikannya (std::string butuh <string>, std::vector butuh <vector>, std::sqrt " +
       "butuh <cmath>)."],
      ["int main() {\n  int x = 1;\n  if (x = 2) return 1;\n}\n",
       "main.cpp:3:9: warning: using the result of an assignment as a condition without parentheses [-Wparentheses]",
       "= memberi nilai pada variabel; untuk membandingkan dua nilai dalam kondisi, tulis ==."],
      ["int f(int a, int b) { return a + b; }\nint main() {\n  return f(1);\n}\n",
       "main.cpp:3:10: error: no matching function for call to 'f'",
       "Pemanggilan f tidak cocok dengan parameternya: periksa berapa nilai yang diberikan, dan tipenya, " +
       "dibandingkan dengan deklarasinya."],
      ["int f(int a) {\n  if (a) return 1;\n}\nint main() { return f(0); }\n",
       "main.cpp:3:1: warning: non-void function does not return a value in all control paths [-Wreturn-type]",
       "Fungsi yang tipenya bukan void harus mengembalikan nilai: akhiri setiap jalur di dalamnya dengan return " +
       "dan sebuah nilai."],
      ["int main() {\n  int x = 1;\n  int x = 2;\n  return x;\n}\n",
       "main.cpp:3:7: error: redefinition of 'x'",
       "x dideklarasikan dua kali di tempat yang sama: beri salah satunya nama lain, atau hapus deklarasi kedua " +
       "(untuk mengubah nilai variabel, tulis nama = nilai, tanpa tipenya)."],
    ];
    const { page } = await opened();
    await editing(page);
    await page.click('[data-language="id"]');
    // Where the editor's cursor is: its line, by the gutter's number beside
    // it, and its column, counted from 1.
    const cursor = () => page.evaluate(() => {
      const selection = document.getSelection();
      const line = selection.focusNode.parentElement.closest(".cm-line") ?? selection.focusNode.closest?.(".cm-line");
      const top = line.getBoundingClientRect().top;
      const number = [...document.querySelectorAll(".cm-lineNumbers .cm-gutterElement")]
        .find((element) => Math.abs(element.getBoundingClientRect().top - top) < 2)?.textContent;
      const before = document.createRange();
      before.setStart(line, 0);
      before.setEnd(selection.focusNode, selection.focusOffset);
      return [number, String(before.toString().length + 1), document.activeElement?.closest("#editor") !== null];
    });
    for (const [text, message, meaning] of cases) {
      await typeIn(page, text);
      await compileAndRun(page);
      const listed = await page.evaluate(() => [...document.querySelectorAll("#diagnostics li")].map((item) =>
        [item.querySelector(".at").textContent, item.querySelector(".explain")?.textContent ?? null]));
      assert.deepEqual(listed[0], [message, meaning], message);
      await page.click("#diagnostics li .at");
      const [, line, column] = /^main\.cpp:(\d+):(\d+):/.exec(message);
      assert.deepEqual(await cursor(), [line, column, true], `choosing ${message}`);
    }
    // In English, the same list says it in English.
    await page.click('[data-language="en"]');
    await page.waitForFunction(() => document.getElementById("compile").textContent === "Compile and run",
                               { timeout: WAIT });
    assert.equal(await page.$eval("#diagnostics li .explain", (element) => element.textContent),
                 "x is declared twice in the same place: give one of them another name, or remove the second " +
                 "declaration (to change a variable, write name = value, without its type).");
    await page.close();
  });

  test("a compile stopped with Stop, and one that runs the compiler out of memory: each told, and the next compiles", { timeout: 240_000 }, async () => {
    // A macro that expands 10^(levels + 1) times, to nothing: slow, and
    // at 10^8 more than the compiler's memory holds.
    const expanding = (levels) => {
      let text = "#define E(x)\n#define A0(x) E(x) E(x) E(x) E(x) E(x) E(x) E(x) E(x) E(x) E(x)\n";
      for (let n = 1; n <= levels; n += 1) text += `#define A${n}(x) ${`A${n - 1}(x) `.repeat(10).trim()}\n`;
      return `${text}A${levels}(1)\nint main() { return 0; }\n`;
    };
    const { page } = await opened();
    await editing(page);
    // each a text not compiled before, so that a new compiler compiles it
    let again = 0;
    const compilesAgain = async () => {
      again += 1;
      await typeIn(page, `${fewer}// again ${again}\n`);
      await compileAndRun(page, ["reading"]);
      assert.equal((await state(page)).program, "changed");
      assert.deepEqual((await screen(page)).rows.slice(3, 4), ["0 1 3 6 10"]);
    };
    await typeIn(page, expanding(6));
    await page.click("#compile");
    await until(page, "compiling");
    await pause(1_000);
    assert.equal(await page.$eval("#stop", (button) => button.hidden), false, "Stop while it compiles");
    const stopped = Date.now();
    await page.click("#stop");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("The compile was"),
                               { timeout: 5_000 }).catch(async () => assert.fail(`not stopped: ${await said(page)}`));
    assert.ok(Date.now() - stopped < 2_000, `Stop took ${Date.now() - stopped} ms`);
    assert.equal(await said(page), "The compile was stopped. The page runs its own program again; press Compile " +
                 "and run to compile main.cpp anew.");
    await compilesAgain();

    await page.click('[data-language="id"]');
    await typeIn(page, expanding(7));
    await page.click("#compile");
    await page.waitForFunction(() => /^Kompilator kehabisan/.test(document.getElementById("status").textContent),
                               { timeout: 120_000 }).catch(async () => assert.fail(`no out of memory: ${await said(page)}`));
    assert.equal(await said(page), "Kompilator kehabisan memori saat mengompilasi main.cpp: program ini terlalu " +
                 "besar baginya (ada makro atau template yang tumbuh tanpa akhir?). Perkecil programnya, lalu tekan " +
                 "Kompilasi dan jalankan lagi. Sementara itu halaman ini menjalankan programnya sendiri.");
    await page.click('[data-language="en"]');
    await compilesAgain();
    await page.close();
  });

  test("a division by zero is told, with the line main was at", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, "#include <iostream>\nint main() {\n  int zero = 0;\n  std::cout << 7 / zero << std::endl;\n  return 0;\n}\n");
    await compileAndRun(page, ["exited"]);
    assert.equal((await state(page)).exitStatus, "136");
    assert.equal(await said(page), "The program stopped at a division by zero. Exit status 136. main was at line 4.");
    await page.close();
  });

  test("Step goes through a changed program's main, its table its own", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, fewer);
    await compileAndRun(page);
    await page.click("#step");
    await untilPause(page, 1);
    for (let pause = 2; pause <= 8; pause += 1) await go(page, pause);
    const fields = await state(page);
    assert.equal(fields.line, "29");
    const columns = await page.evaluate(() => [...document.querySelectorAll("#trace thead th")].map((th) => th.textContent));
    assert.deepEqual(columns, ["Pause", "Line", "step", "total", "done", "index", "Written since the pause before", "Held by std::cout"]);
    const lines = await page.evaluate(() => [...document.querySelectorAll("#trace tbody tr")].map((row) => row.dataset.line));
    assert.deepEqual(lines, ["18", "19", "21", "22", "23", "26", "28", "29"].slice(0, 8));
    await page.close();
  });

  // The README's pictures (screenshots/editing.png and editing.id.png):
  // a changed program run, beside its editor, in both languages.
  test("the changed program and its editor, in English and Indonesian", async () => {
    const { page } = await opened();
    await page.setViewport({ width: 1000, height: 900 });
    // Each thing the status says while the compiler loads and compiles.
    await page.evaluate(() => {
      window.statusSaid = [];
      const status = document.getElementById("status");
      new MutationObserver(() => window.statusSaid.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
    });
    await editing(page);
    // a text compiled nowhere before (a blank line more), so that it waits for the compiler
    await typeIn(page, `${fewer}\n`);
    await compileAndRun(page);
    // The compiler's loading counts once, from nothing to the whole.
    const counts = (await page.evaluate(() => window.statusSaid))
      .map((text) => /^Loading the compiler: ([\d.]+) of ([\d.]+) MB\.$/.exec(text)).filter(Boolean)
      .map(([, done, total]) => [Number(done), Number(total)]);
    const ends = JSON.stringify([...counts.slice(0, 2), "...", ...counts.slice(-2)]);
    assert.ok(counts.length > 2, `the loading counted: ${ends}`);
    const [first, last] = [counts[0], counts.at(-1)];
    assert.deepEqual([...new Set(counts.map(([, total]) => total))], [last[1]], `one whole: ${ends}`);
    assert.ok(first[0] < first[1] / 10 && last[0] === last[1], `from near nothing to the whole: ${ends}`);
    const back = counts.findIndex(([done], n) => n > 0 && done < counts[n - 1][0]);
    assert.equal(back, -1, `never back: ${JSON.stringify(counts.slice(back - 1, back + 1))}`);
    assert.equal(await page.evaluate(() => document.querySelector('[data-text="sourceBuild"]').textContent),
                 "To build and run main.cpp on your own computer, save it, then run one of these in the folder " +
                 "you saved it to:");
    await page.evaluate(() => document.getElementById("terminal").scrollIntoView({ block: "start" }));
    await shot(page, "editing-en");
    await page.click('[data-language="id"]');
    await page.waitForFunction(() => document.getElementById("compile").textContent === "Kompilasi dan jalankan",
                               { timeout: WAIT }).catch(() => assert.fail("the editing buttons are not in Indonesian"));
    assert.equal(await page.evaluate(() => document.getElementById("restore").textContent), "Kembalikan program asli");
    assert.equal(await page.evaluate(() => document.querySelector('[data-text="changedIntro"]').textContent),
                 "Program yang berjalan di atas adalah main.cpp yang Anda ubah, yang dikompilasi di halaman ini.");
    assert.equal(await page.evaluate(() => document.querySelector('[data-text="sourceBuild"]').textContent),
                 "Untuk mengompilasi dan menjalankan main.cpp di komputer Anda sendiri, simpan berkasnya, lalu " +
                 "jalankan salah satu perintah berikut di folder tempat Anda menyimpannya:");
    await page.evaluate(() => document.getElementById("terminal").scrollIntoView({ block: "start" }));
    await shot(page, "editing-id");
    await page.click('[data-language="en"]');
    await page.close();
  });

  test("no accessibility violation with the editor open, in the dark and on a phone", async () => {
    for (const where of ["dark", "phone"]) {
      // Firefox takes its colour scheme at its start only.
      const dark = where === "dark" && BROWSER === "firefox" ? await launch({ dark: true }) : null;
      try {
        const { page } = await open(dark ?? here.browser, { phone: where === "phone" });
        await page.evaluateOnNewDocument(keepOutput);
        if (where === "dark" && BROWSER === "chromium") {
          await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
        }
        await page.goto(pageUrl());
        await until(page, "reading");
        await untilLater(page);
        await editing(page);
        assert.deepEqual(await audit(page), [], `axe-core with the editor open, ${where}`);
        const wide = await page.evaluate(() => document.documentElement.scrollWidth > innerWidth);
        assert.equal(wide, false, `${where}: the page is wider than the window`);
        await shot(page, `editing-${where}`);
        await page.close();
      } finally {
        if (dark) await close(dark);
      }
    }
  });

  test("a text the compiler is not given, and a header that does not exist: told as such", async () => {
    const { page } = await opened();
    await editing(page);
    for (const [text, status, listed] of [
      ["   \n\n", "main.cpp is empty: there is nothing to compile.", []],
      [`int main() { return 0; }\n${"// padding\n".repeat(6_000)}`,
       "main.cpp is longer than 64 KiB, more than the page compiles.", []],
      ["#include <nonesuch.h>\nint main() { return 0; }\n",
       "main.cpp did not compile: 1 error. The compiler's messages are below the editor.",
       [["1", "10", "error", "'nonesuch.h' file not found"]]],
    ]) {
      await typeIn(page, text);
      await compileAndRun(page);
      assert.equal((await state(page)).state, "compile-failed");
      assert.equal(await said(page), status);
      const items = await page.evaluate(() => [...document.querySelectorAll("#diagnostics li")].map((item) =>
        [item.dataset.line, item.dataset.column, item.dataset.severity, item.querySelector(".at").textContent]));
      assert.deepEqual(items.map(([line, column, severity, words]) => [line, column, severity,
        words.replace(/^.*?(error|warning): /, "")]), listed);
    }
    await page.close();
  });

  test("a flood of output: the page answers, Ctrl+C ends it, and the terminal is usable after", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, "#include <cstdio>\nint main() {\n  long n = 0;\n  for (;;) std::printf(\"line %ld\\n\", n++);\n}\n");
    await compileAndRun(page, ["running"]);
    await pause(1_000);
    const started = Date.now();
    const answered = await Promise.race([page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 0))),
                                         pause(1_000).then(() => false)]);
    assert.ok(answered, "the page did not answer while the program wrote");
    assert.ok(Date.now() - started < 1_000);
    await page.focus("#terminal textarea");
    const pressed = Date.now();
    await press(page, "KeyC");
    await until(page, "exited", 5_000);
    assert.ok(Date.now() - pressed < 1_500, `Ctrl+C took ${Date.now() - pressed} ms`);
    assert.equal((await state(page)).exitStatus, "130");
    // Compile and run once more: the terminal starts clean and takes keys
    await typeIn(page, fewer);
    await compileAndRun(page, ["reading"]);
    assert.deepEqual((await screen(page)).rows.slice(0, 4), [
      "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT",
      "---------------------------------------------------",
      "Dengan Loop while",
      "0 1 3 6 10",
    ]);
    await page.close();
  });

  test("the page alone: it says what to put beside it, the learner may pick the file, and a wrong one is refused", async () => {
    const file = basename(COMPILER);
    // a copy of the file with one character of its text changed
    const damaged = mkdtempSync(join(tmpdir(), "deret-damaged-"));
    try {
      const css = readFileSync(COMPILER, "latin1");
      const at = css.indexOf(":", css.indexOf("--deret-clang-0:") + 20) + 40;
      writeFileSync(join(damaged, file), css.slice(0, at) + (css[at] === "A" ? "B" : "A") + css.slice(at + 1), "latin1");
      copyFileSync(PAGE, join(damaged, "deret.html"));
      for (const [folder, told] of [
        [here.alone, `The editor and the compiler are in a file of their own, ${file}, which this page could not read. ` +
          "Put it in the same folder as this page and press Edit the program again, or choose it below."],
        [damaged, `The file ${file} is not the one this page was made with, so it was not used. ` +
          "Download it again with the page, or choose the right one below."],
      ]) {
        const { page, seen } = await opened("", folder);
        await page.evaluate(() => localStorage.removeItem("deret-main.cpp")); // what other cases kept
        await clickStill(page, "#edit");
        await page.waitForFunction((told) => document.getElementById("status").textContent === told,
                                   { timeout: COMPILED }, told)
          .catch(async () => assert.fail(`the status says ${await said(page)}`));
        assert.equal((await state(page)).state, "reading", "the page's own program no longer waits");
        assert.ok(await page.$eval("#pick-compiler", (input) => !input.closest("p").hidden), "no way to choose the file");
        if (folder === here.alone) { // the learner picks the right file
          const [input] = await Promise.all([page.$("#pick-compiler")]);
          // the copy beside the test's page: the build's folder may have a
          // name that the browser, in the C locale, cannot open
          await input.uploadFile(join(here.folder, file));
          await page.waitForSelector("#editor .cm-content", { timeout: COMPILED, visible: true })
            .catch(async () => assert.fail(`no editor from the file picked: ${await said(page)}`));
          assert.equal(await editorText(page), source);
        }
        assert.deepEqual(seen.errors.filter((error) => !/ERR_FILE_NOT_FOUND|Failed to load resource|deret-1/.test(error)), []);
        await page.close();
      }
    } finally {
      rmSync(damaged, { recursive: true, force: true });
    }
  });

  test("a link the program writes opens only once the learner says so, asked in the page's language", async () => {
    const { page } = await opened();
    await editing(page);
    await typeIn(page, "#include <iostream>\nint main() {\n  std::cout << \"\\033]8;;https://example.com/\\033\\\\here\\033]8;;\\033\\\\\" << std::endl;\n" +
                       "  std::cin.get();\n  return 0;\n}\n");
    await compileAndRun(page, ["reading"]);
    assert.equal((await screen(page)).rows[0], "here");
    const asked = [];
    page.on("dialog", (dialog) => {
      asked.push(dialog.message());
      dialog.dismiss();
    });
    const before = (await here.browser.pages()).length;
    // the middle of the link's second cell
    const box = await page.$eval("#terminal .xterm-screen", (screen) => {
      const { left, top, width, height } = screen.getBoundingClientRect();
      return { left, top, width, height, cols: window.deretTerminal.cols, rows: window.deretTerminal.rows };
    });
    const x = box.left + 1.5 * (box.width / box.cols);
    const y = box.top + 0.5 * (box.height / box.rows);
    await page.mouse.move(x, y);
    await pause(300);
    await page.mouse.click(x, y);
    for (let waited = 0; asked.length === 0 && waited < WAIT; waited += 100) await pause(100);
    assert.deepEqual(asked, ["The program wrote a link to https://example.com/. Open it in a new tab?"]);
    await pause(500);
    assert.equal((await here.browser.pages()).length, before, "the link was followed");
    await page.close();
  });

  test("after a changed program, Restore runs the page's own again, stepped with its own table", async () => {
    const { page } = await opened();
    await editing(page);
    // a changed program with other variables than deret's
    await typeIn(page, "#include <iostream>\nint main() {\n  int a = 1;\n  double b = 2.5;\n  std::cout << a + b << std::endl;\n" +
                       "  std::cin.get();\n  return 0;\n}\n");
    await compileAndRun(page, ["reading"]);
    await page.click("#step");
    await untilPause(page, 1);
    const columns = () => page.evaluate(() => [...document.querySelectorAll("#trace thead th code")].map((code) => code.textContent));
    assert.deepEqual(await columns(), ["a", "b"]);
    await page.click("#restore");
    await until(page, "reading");
    assert.equal((await state(page)).program, undefined);
    // the address follows within its cooldown of a few tenths of a second
    await page.waitForFunction(() => location.hash === "", { timeout: WAIT })
      .catch(async () => assert.fail(`the address still holds ${await page.evaluate(() => location.hash)}`));
    await page.click("#step");
    await untilPause(page, 1);
    for (let pause = 2; pause <= 4; pause += 1) await go(page, pause);
    assert.deepEqual(await columns(), ["step", "total", "done", "index"]);
    const fields = await state(page);
    assert.equal(fields.line, "22");
    assert.equal(fields.program, undefined);
    await page.close();
  });
});

// A changed program with functions of its own: a square called in a loop,
// and a recursion three calls deep.
const CALLING = `#include <iostream>
int kuadrat(int x) {
  int y = x * x;
  return y;
}
int faktorial(int n) {
  if (n <= 1) return 1;
  return n * faktorial(n - 1);
}
int main() {
  int total = 0;
  for (int i = 0; i < 2; i++) {
    int k = kuadrat(i);
    total += k;
  }
  int f = faktorial(3);
  std::cout << total << " " << f << std::endl;
  return 0;
}
`;

// The pause shown: where <html> says it is, the status, the call stack as
// #frames lists it (function, line, and each variable's value or "-"),
// the variables table's caption, and the buttons in sight.
const calls = (page) => page.evaluate(() => {
  const { line, function: inFunction, depth, pause } = document.documentElement.dataset;
  return {
    at: [pause, line, inFunction, depth],
    status: document.getElementById("status").textContent,
    frames: document.querySelector(".frames").hidden ? null : [...document.querySelectorAll("#frames > li")].map((li) =>
      `${li.dataset.function}:${li.dataset.line} ${[...li.querySelectorAll("tr")]
        .map((tr) => `${tr.dataset.variable}=${tr.dataset.value ?? "-"}`).join(" ")}`),
    caption: document.querySelector("#variables caption").textContent,
    buttons: [...document.querySelectorAll(".controls button:not([hidden])")].map((button) => button.id),
  };
});

describe(`a changed program's own functions, stepped into, in ${BROWSER}`, () => {
  test("the call stack of a recursion, Step out and Step over, what returned, and the trace table's functions", { timeout: 180_000 }, async () => {
    const { page, seen } = await opened(`#code=${await encodeCode(CALLING)}&pause=18`);
    await untilPause(page, 18);
    assert.deepEqual(await calls(page), {
      at: ["18", "7", "faktorial", "4"],
      status: "Paused. Next to run: line 7. Changed: n = 1. The program came from the link.",
      frames: ["faktorial:7 n=1", "faktorial:8 n=2", "faktorial:8 n=3", "main:16 total=1 f=- i=- k=-"],
      caption: "Variables of faktorial",
      buttons: ["back", "step", "step-over", "step-out", "continue", "again"],
    });
    await shot(page, `calls-${BROWSER}`);
    // A frame chosen: its line marked in the listing.
    await page.click("#frames > li:nth-child(4) > button");
    assert.equal(await page.$eval('#code [aria-current="step"]', (line) => line.textContent), "  int f = faktorial(3);\n");
    // Step out, twice: each time back in the caller, once its line is done.
    await go(page, 20, "#step-out");
    assert.deepEqual((await calls(page)).at, ["20", "9", "faktorial", "3"]);
    assert.match((await calls(page)).status, / faktorial returned 1\.$/);
    await page.keyboard.down("Shift");
    await page.keyboard.press("F11");
    await page.keyboard.up("Shift");
    await untilPause(page, 21);
    // Step over from the outermost faktorial: back in main.
    await go(page, 22, "#step-over");
    assert.deepEqual(await calls(page), {
      at: ["22", "17", "main", "1"],
      status: "Paused. Next to run: line 17. Changed: f = 6. faktorial returned 6.",
      frames: null,
      caption: "main's variables",
      buttons: ["back", "step", "step-over", "step-out", "continue", "again"],
    });
    // Back at pause 3, before the first call: Step over goes past it (F10),
    // Step goes into it.
    await slideTo(page, 3);
    await untilPause(page, 3);
    await page.keyboard.press("F10");
    await untilPause(page, 6);
    assert.deepEqual((await calls(page)).at, ["6", "14", "main", "1"]);
    await slideTo(page, 3);
    await untilPause(page, 3);
    await go(page, 4);
    assert.deepEqual((await calls(page)).frames, ["kuadrat:3 x=0 y=-", "main:13 total=0 f=- i=0 k=-"]);
    // The trace table: each row's function and depth, and the cells of the
    // call it paused in; the CSV with Function and Depth.
    const rows = await page.$$eval("#trace tbody tr[data-pause]", (found) => found.slice(3, 6).map((row) =>
      [row.dataset.function, row.dataset.depth, ...[...row.cells].slice(2).map((cell) => cell.dataset.value ?? "")]));
    assert.deepEqual(rows, [
      ["kuadrat", "2", "", "", "", "", "", "0", "", "", "", ""],
      ["kuadrat", "2", "", "", "", "", "", "0", "0", "", "", ""],
      ["main", "1", "", "0", "", "0", "0", "", "", "", "", ""],
    ]);
    const csv = await page.evaluate(() => {
      const link = document.getElementById("save-csv");
      link.addEventListener("click", (event) => event.preventDefault(), { once: true });
      link.click();
      return decodeURIComponent(link.href.slice(link.href.indexOf(",") + 1));
    });
    assert.deepEqual(csv.split("\r\n").slice(0, 7), [
      "\ufeffPause,Line,Function,Depth,total,f,i,k,kuadrat::x,kuadrat::y,faktorial::n,Written since the pause before," +
        "Held by std::cout",
      "1,11,main,1,not declared yet,not declared yet,not in scope here,not in scope here,,,,,",
      "2,12,main,1,0,not declared yet,not declared yet,not in scope here,,,,,",
      "3,13,main,1,0,not declared yet,0,not declared yet,,,,,",
      "4,3,kuadrat,2,,,,,0,not declared yet,,,",
      "5,4,kuadrat,2,,,,,0,0,,,",
      "6,14,main,1,0,not declared yet,0,0,,,,,",
    ]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("structs, pointers and references as a learner wrote them, in the calls, the variables and the trace table", { timeout: 180_000 }, async () => {
    const program = (name) => readFileSync(join(import.meta.dirname, "first-course", `${name}.cpp`), "utf8");
    let { page, seen } = await opened(`#code=${await encodeCode(program("titik-garis"))}&pause=26`);
    await untilPause(page, 26);
    assert.deepEqual((await calls(page)).frames, [
      "panjangDatar:19 g={awal = {x = 2, y = 3}, akhir = {x = 8, y = 2}}",
      "main:32 titik={{x = 2, y = 3}, {x = 4, y = 5}, {x = 6, y = 7}} garis={awal = {x = 2, y = 3}, akhir = {x = 8, y = 2}} " +
        "p=→ titik[1] py=→ garis.awal.y i=-",
    ]);
    assert.deepEqual(await page.$$eval('#trace tr[data-pause="25"] td[data-name]', (cells) =>
      cells.map((cell) => `${cell.dataset.name}=${cell.dataset.value ?? "-"}`)), [
      "titik={{x = 2, y = 3}, {x = 4, y = 5}, {x = 6, y = 7}}", "garis={awal = {x = 2, y = 3}, akhir = {x = 8, y = 2}}",
      "p=→ titik[1]", "py=→ garis.awal.y", "i=-",
    ]);
    await shot(page, `values-${BROWSER}`);
    await page.close();
    // A reference: its value, and what it refers to beside it.
    ({ page, seen } = await opened(`#code=${await encodeCode(program("tukar"))}&pause=20`));
    await untilPause(page, 20);
    assert.deepEqual(await page.$$eval("#variables tbody tr", (rows) => rows.map((row) => row.cells[1].textContent)),
                     ["3 (→ angka[0])", "1 (→ angka[2]) changed", "1"]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("in Indonesian: the calls, the buttons and what a function returned", { timeout: 180_000 }, async () => {
    const { page } = await opened(`?lang=id#code=${await encodeCode(CALLING)}&pause=20`);
    await untilPause(page, 20);
    const seen = await page.evaluate(() => ({
      heading: document.getElementById("frames-heading").textContent,
      frame: document.querySelector("#frames > li > button").textContent,
      over: document.getElementById("step-over").textContent, out: document.getElementById("step-out").textContent,
      keys: document.querySelector("#stepping .keys").textContent,
      caption: document.querySelector("#variables caption").textContent,
      status: document.getElementById("status").textContent,
    }));
    assert.deepEqual(seen, {
      heading: "Panggilan: yang sedang berjalan ada paling atas", frame: "faktorial, baris 9",
      over: "Lewati panggilan", out: "Keluar dari fungsi",
      keys: "Tombol: F10 melewati satu panggilan, Shift+F11 keluar dari fungsi.",
      caption: "Variabel faktorial",
      status: "Dijeda. Berikutnya dijalankan: baris 9. faktorial mengembalikan 1. Program ini berasal dari tautan.",
    });
    await page.close();
  });
});
