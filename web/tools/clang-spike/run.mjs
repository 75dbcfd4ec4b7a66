// Measures, in one browser (DERET_BROWSER=chromium or firefox, as the browser
// tests choose it), how the compiler file beside the page reaches a page
// opened from file:// and from a static server on 127.0.0.1, under which
// Content-Security-Policy, and what compiling src/main.cpp in a Worker costs:
//
//     DERET_BROWSER=firefox node tools/clang-spike/run.mjs [SCREENSHOT.png]
//
// It prints one JSON object of figures.  Everything it makes lives in one
// temporary folder, removed at the end with the browser and the server.
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createServer } from "node:http";
import { BROWSER, close, launch } from "../../tests/browser.mjs";
import { runClang } from "@yowasp/clang";
import { pack, packStyle } from "./pack.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const WAIT = 300_000; // ms for a load or a compile on a busy machine
const source = readFileSync(join(here, "../../../src/main.cpp"), "utf8");
const shotPath = process.argv[2];

// The resident memory of the browser and every process under it, in MB
function rss(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch { /* gone meanwhile */ }
  }
  let pages = 0;
  for (const queue = [pid]; queue.length;) {
    const each = queue.pop();
    try { pages += Number(readFileSync(`/proc/${each}/statm`, "utf8").split(" ")[1]); } catch { /* gone */ }
    queue.push(...(children.get(each) ?? []));
  }
  return Math.round(pages * 4096 / 1e6);
}

// A plain static server of one folder, each file with its usual type
const TYPES = { html: "text/html; charset=utf-8", js: "text/javascript", css: "text/css" };
function serve(folder) {
  const server = createServer((request, response) => {
    const name = new URL(request.url, "http://x").pathname.slice(1);
    if (!/^[\w.-]+$/.test(name)) return void response.writeHead(404).end();
    try {
      const bytes = readFileSync(join(folder, name));
      response.writeHead(200, { "Content-Type": TYPES[name.split(".").pop()] }).end(bytes);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

const folder = mkdtempSync(join(tmpdir(), "deret-clang-spike-"));
const figures = { browser: BROWSER };
let browser = null;
let site = null;
try {
  const started = performance.now();
  const { bytes, sha256 } = pack();
  figures.file = { bytes: bytes.length, packMs: Math.round(performance.now() - started) };
  writeFileSync(join(folder, "deret-clang.js"), bytes);
  const tampered = Buffer.from(bytes);
  tampered[100] = tampered[100] === 65 ? 66 : 65; // one letter of the base64
  writeFileSync(join(folder, "deret-clang-tampered.js"), tampered);

  // The precompiled header, built here by the same compiler with the same flags
  await runClang(null, {}, { fetchProgress: () => {} });
  const { "pch.h.pch": header } = await runClang(
    ["clang++", "-O0", "-g", "-fno-exceptions", "-std=c++17", "-x", "c++-header", "pch.h", "-o", "pch.h.pch"],
    { "pch.h": "#include <iostream>\n#include <string>\n" });
  const style = packStyle(header);
  figures.styleFile = { bytes: style.bytes.length };
  writeFileSync(join(folder, "deret-clang.css"), style.bytes);
  const tamperedStyle = Buffer.from(style.bytes);
  tamperedStyle[100] = tamperedStyle[100] === 65 ? 66 : 65;
  writeFileSync(join(folder, "deret-clang-tampered.css"), tamperedStyle);
  const template = readFileSync(join(here, "page.html"), "utf8").replaceAll("%SHA256%", sha256)
    .replaceAll("%STYLE_SHA256%", style.sha256);
  const inline = template.match(/<script>([^]*?)<\/script>/)[1];
  const inlineHash = createHash("sha256").update(inline).digest("base64");
  const rest = "'wasm-unsafe-eval'; worker-src blob:";
  const policies = {
    self: `default-src 'none'; script-src 'unsafe-inline' 'self' ${rest}; style-src 'unsafe-inline' 'self'`,
    file: `default-src 'none'; script-src 'unsafe-inline' file: ${rest}; style-src 'unsafe-inline' file:`,
    // the strictest: each script that may run named by its hash, the inline one and the compiler's
    hash: `default-src 'none'; script-src 'sha256-${inlineHash}' 'sha256-${sha256}' ${rest}; style-src 'unsafe-inline' 'self' file:`,
  };
  for (const [name, policy] of Object.entries(policies)) {
    writeFileSync(join(folder, `${name}.html`), template.replace("%CSP%", policy));
  }

  site = await serve(folder);
  browser = await launch();
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
  page.setDefaultTimeout(WAIT);
  figures.rssIdleMB = rss(browser.process().pid);
  const bases = { file: pathToFileURL(folder).href + "/", http: site.url };

  // Which policy lets which page run the file beside it, and a tampered copy never
  figures.script = {};
  for (const [where, base] of Object.entries(bases)) {
    for (const name of Object.keys(policies)) {
      await page.goto(`${base}${name}.html`);
      const held = await page.evaluate(async () => {
        const good = await spike.viaScript("deret-clang.js");
        const bad = await spike.viaScript("deret-clang-tampered.js");
        const style = await spike.viaStyle("deret-clang.css");
        const badStyle = await spike.viaStyle("deret-clang-tampered.css");
        delete style.encoded;
        return { script: { ok: good.ok, loadMs: good.loadMs, tamperedRan: bad.ok }, style, tamperedStyleUsed: badStyle.ok };
      });
      figures.script[`${where} ${name}`] = held;
    }
    await page.goto(`${base}hash.html`);
    figures[`fetch ${where}`] = await page.evaluate(() => spike.viaFetch("deret-clang.js"));
  }

  // The whole way, from each place: the file by script where that works, else
  // picked; unpacked; the compiler started in its Worker; main.cpp compiled twice
  figures.runs = {};
  for (const [where, base] of Object.entries(bases)) {
    for (const route of ["script", "style", "picked"]) {
      await page.goto(`${base}hash.html`);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      const run = { rssBeforeMB: rss(browser.process().pid) };
      if (route === "script") {
        Object.assign(run, await page.evaluate(async () => {
          const { encoded, ...got } = await spike.viaScript("deret-clang.js");
          window.encoded = encoded;
          return got;
        }));
      } else if (route === "style") {
        Object.assign(run, await page.evaluate(async () => {
          const { encoded, ...got } = await spike.viaStyle("deret-clang.css");
          window.encoded = encoded;
          return got;
        }));
      } else {
        const input = await page.$("#pick");
        await input.uploadFile(join(folder, "deret-clang.js"));
        Object.assign(run, await page.evaluate(async () => {
          const { encoded, ...got } = await spike.viaFile(document.getElementById("pick").files[0]);
          window.encoded = encoded;
          return got;
        }));
      }
      if (!run.ok) {
        figures.runs[`${where} ${route}`] = run;
        continue;
      }
      Object.assign(run, await page.evaluate(async () => {
        const start = performance.now();
        const files = await spike.unpack(window.encoded);
        window.encoded = null;
        const unpackMs = Math.round(performance.now() - start);
        const started = await spike.startCompiler(files);
        return { unpackMs, ...started };
      }));
      run.rssReadyMB = rss(browser.process().pid);
      run.first = await page.evaluate((source) => spike.compile(source), source);
      run.again = await page.evaluate((source) => spike.compile(source), source);
      if (route === "style") {
        run.withHeader = await page.evaluate((source) => spike.compile(source, true), source);
        run.withHeaderAgain = await page.evaluate((source) => spike.compile(source, true), source);
      }
      run.rssCompiledMB = rss(browser.process().pid);
      figures.runs[`${where} ${route}`] = run;
      if (shotPath && where === "file" && route === "style") await page.screenshot({ path: shotPath });
    }
  }
  figures.consoleErrors = errors.slice(0, 8);
} finally {
  if (browser) await close(browser);
  site?.server.close();
  rmSync(folder, { recursive: true, force: true });
}
console.log(JSON.stringify(figures, null, 1));
