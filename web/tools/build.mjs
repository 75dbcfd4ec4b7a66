// Builds deret's web page: one self-contained HTML file holding its styles,
// the program's WebAssembly module, the bundled script that starts compiling
// it and the page's own, and (to be put in once the program waits) the
// source it was compiled from, the notices of everything in it, and what
// only stepping uses: its script (a bundle of its own, step-and-edit.js),
// its styles and its table.  The module and that last part are
// gzip-compressed, in base64.
//
//     node build.mjs --version V --out PAGE.html [--wasm deret.wasm --notices NOTICES.txt
//                    --source main.cpp --steps steps.json] [--entry page.js] [--components F]
//                    [--compiler compiler.json]
//
// --source is the file the module was compiled from, which the page shows
// and offers to save; --steps the table, read from the module's DWARF by
// steps.mjs, of where main's statements and variables are, for stepping.
// --entry terminal/floor.js (under web/page, as every entry) with no --wasm builds the
// floor page that the tests measure the real one against.  --components
// writes, for the release's SBOM, each npm package bundled in: its name,
// its version as the lock file pins it, and its licence.  --compiler is
// what pack-compiler.mjs wrote of the side file for editing in the page:
// its name and SHA-256 go into the later part, for the page to load and
// check it.  The output depends on the inputs alone.
import { readFileSync, writeFileSync, readdirSync, rmSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";
import { sourceHref, sourceListing } from "../page/shell/listing.js";
import { LANGUAGE_NAMES, addTexts, text } from "../page/shell/texts.js";
import { STEPPING_TEXTS } from "../page/trace/stepping-texts.js";

// The templates hold stepping's texts too (later.html).
addTexts(STEPPING_TEXTS);

// web/, with its npm packages; the page's own files are in web/page.
const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageFiles = join(web, "page");
const { values: opts } = parseArgs({
  options: {
    version: { type: "string" },
    out: { type: "string" },
    wasm: { type: "string" },
    notices: { type: "string" },
    source: { type: "string" },
    steps: { type: "string" },
    entry: { type: "string", default: "page.js" },
    components: { type: "string" },
    compiler: { type: "string" },
  },
});
if (!opts.version || !opts.out || Boolean(opts.wasm) !== Boolean(opts.notices) ||
    Boolean(opts.wasm) !== Boolean(opts.source) || Boolean(opts.wasm) !== Boolean(opts.steps)) {
  console.error("usage: node build.mjs --version V --out PAGE.html " +
                "[--wasm deret.wasm --notices NOTICES.txt --source main.cpp --steps steps.json] [--entry page.js] " +
                "[--components F] [--compiler compiler.json]");
  process.exit(2);
}

// Each script is bundled and minified for the browsers the page supports.
const bundleScript = (entry, options = {}) => esbuild.build({
  entryPoints: [join(pageFiles, entry)],
  absWorkingDir: web,
  bundle: true,
  minify: true,
  format: "iife",
  target: ["chrome111", "firefox113", "safari16.4"],
  legalComments: "none", // the licences are carried whole, in the notices
  write: false,
  logLevel: "warning",
  ...options,
});
const bundle = await bundleScript(opts.entry, { metafile: true });
const script = bundle.outputFiles[0].text;
// The page's first script, which opens the terminal; its second, which
// starts compiling the module; and stepping's, which comes with the later
// part (none of them in the floor, whose own script opens its terminal).
const terminalBundle = opts.wasm ? await bundleScript("terminal/open-terminal.js", { metafile: true }) : null;
const terminal = terminalBundle?.outputFiles[0].text ?? "";
const compile = opts.wasm ? (await bundleScript("shell/load-module.js")).outputFiles[0].text : "";
// Where main's variables are all ints, as deret's own are, stepping reads
// them with int-values.js in place of values.js, and the page's table goes
// without their types: the page carries no more than it reads.
const table = opts.steps ? JSON.parse(readFileSync(opts.steps, "utf8")) : null;
const isInt = ({ size, encoding, counts, string }) => size === 4 && encoding === "signed" && !counts && !string;
const intsOnly = table?.variables.every(({ type }) => isInt(type));
const onlyInts = {
  name: "ints only",
  setup: (build) => build.onResolve({ filter: /^\.\/values\.js$/ }, () => ({ path: join(pageFiles, "stepping/int-values.js") })),
};
const steppingBundle = opts.wasm ? await bundleScript("step-and-edit.js", {
  metafile: true, globalName: "deretStepping", plugins: intsOnly ? [onlyInts] : [],
}) : null;
const steppingScript = steppingBundle?.outputFiles[0].text ?? "";
for (const text of [terminal, script, compile, steppingScript]) {
  if (/<\/script|<!--/i.test(text)) throw new Error("a script of the page contains </script or <!--");
}

// The npm packages that went into the bundle, each with its licence files.
const lock = JSON.parse(readFileSync(join(web, "package-lock.json"), "utf8"));
const packages = new Map();
const inputs = [terminalBundle, bundle, steppingBundle].flatMap((built) => Object.keys(built?.metafile.inputs ?? {}));
for (const input of inputs) {
  const parts = input.split("/");
  const at = parts.lastIndexOf("node_modules");
  if (at < 0) continue;
  const depth = parts[at + 1].startsWith("@") ? 3 : 2;
  const folder = parts.slice(0, at + depth).join("/");
  if (packages.has(folder)) continue;
  const pinned = lock.packages[folder];
  if (!pinned) throw new Error(`${folder} is bundled, but package-lock.json does not pin it`);
  const meta = JSON.parse(readFileSync(join(web, folder, "package.json"), "utf8"));
  const texts = readdirSync(join(web, folder))
    .filter((name) => /^(licen[cs]e|copying)/i.test(name)).sort();
  if (!texts.length) throw new Error(`${meta.name} is bundled, but carries no licence file`);
  packages.set(folder, {
    name: meta.name, version: pinned.version, licence: pinned.license ?? meta.license,
    texts: texts.map((name) => [name, readFileSync(join(web, folder, name), "utf8")]),
  });
}
const bundled = [...packages.values()].sort((a, b) => (a.name < b.name ? -1 : 1));

const css = [readFileSync(join(web, "node_modules/@xterm/xterm/css/xterm.css"), "utf8"),
             readFileSync(join(pageFiles, "shell/page.css"), "utf8")].join("\n");
const minified = async (css) => (await esbuild.transform(css, { loader: "css", minify: true })).code.trimEnd();
const style = await minified(css);
// What only stepping shows, which comes with the later part.
const steppingStyle = opts.wasm ? await minified(readFileSync(join(pageFiles, "trace/stepping.css"), "utf8")) : "";

function noticesText() {
  const rule = "=".repeat(78);
  const lines = [`deret ${opts.version} in a web page: notices of the code it contains`, "",
                 "The page's script bundles these packages from npm:", ""];
  bundled.forEach((p, n) => lines.push(`${n + 1}. ${p.name} ${p.version}, licence ${p.licence}`));
  lines.push("");
  const native = opts.notices ? readFileSync(opts.notices, "utf8").trimEnd() : "";
  if (native) lines.push(native, "");
  // Each text once: a package's licence that is, but for its spacing, one
  // given above (the Apache License 2.0 comes with three of them) points
  // to it instead.
  const words = (text) => text.split(/\s+/).filter(Boolean).join(" ");
  const given = new Map();
  const sections = native.split(`${rule}\n`);
  for (let n = 1; n + 1 < sections.length; n += 2) given.set(words(sections[n + 1]), sections[n].trim());
  for (const p of bundled) {
    for (const [name, text] of p.texts) {
      const title = `${p.name} ${p.version}: ${name}`;
      const same = given.get(words(text));
      lines.push(rule, title, rule, "", same ? `The same text as under "${same}" above.` : text.trimEnd(), "");
      if (!same) given.set(words(text), title);
    }
  }
  return lines.join("\n");
}

const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
// Markup with every character past ASCII written as a reference: a
// document that is ASCII throughout is decoded to 8-bit strings, where one
// "…" in it makes Chromium hold the whole of it in 16-bit ones, which made
// the page some 3 ms later to its wait.  (The scripts, as esbuild writes
// them, and the base64 are ASCII already.)
const ascii = (markup) => markup.replace(/[^\0-\x7f]/gu, (c) => `&#x${c.codePointAt(0).toString(16)};`);
// Bytes as the page carries them, gzip-compressed in base64, by zopfli
// (Debian's zopfli), whose gzip is some 6 % smaller than zlib's best and
// which the browser decompresses the same.  No name and no time in the
// gzip header: the text depends on the bytes alone.
function packed(bytes) {
  const scratch = `${opts.out}.packing`;
  writeFileSync(scratch, bytes);
  const made = spawnSync("zopfli", ["--gzip", "-c", scratch], { maxBuffer: 1 << 28 });
  rmSync(scratch, { force: true });
  if (made.error || made.status !== 0) {
    throw new Error(`zopfli could not compress the page's parts (install Debian's zopfli): ${made.error ?? made.stderr}`);
  }
  return made.stdout.toString("base64").replace(/.{1,100}/g, "$&\n");
}
// A template with the page's own texts written in, in English: @T:name@,
// or @T:id:name@ for the Indonesian.
function withTexts(template) {
  return template.replace(/@T:(?:(id|en):)?(\w+)@/g, (all, language, name) =>
    ascii(escape(text(language ?? "en", name, { version: opts.version }))));
}

// The program's source, as compiled into the module, and how to build it.
function sourceSection() {
  if (!opts.source) return "";
  const bytes = readFileSync(opts.source);
  return withTexts(readFileSync(join(pageFiles, "shell/source.html"), "utf8"))
    .replace("@SOURCE_HREF@", sourceHref(bytes))
    .replace("@LISTING@", sourceListing(bytes.toString("utf8")))
    .trimEnd();
}

// The switch between the page's languages; page.js marks the one shown.
const languages = `<nav class="languages" aria-label="${escape(text("en", "languages"))}">` +
  Object.entries(LANGUAGE_NAMES).map(([tag, name]) =>
    `<button type="button" lang="${tag}" data-language="${tag}" aria-pressed="${tag === "en"}">${name}</button>`)
    .join("") + "</nav>";

// A template read from the page's shell, with the page's texts and these fields
// written in.
const filled = (file, fields) => withTexts(readFileSync(join(pageFiles, "shell", file), "utf8"))
  .replace(/@([A-Z]+)@/g, (all, name) => (name in fields ? fields[name] : all));
// What the page puts in once the program waits: the source and the notices.
// The table as JSON in a script element: "<" written as an escape, so that
// nothing in it can end the element.
// With it, the line of the source's comment that says why std::cout's text
// waits, to which the note beside what std::cout holds points.
function stepsTable() {
  if (intsOnly) table.variables = table.variables.map(({ type, ...variable }) => variable);
  const at = readFileSync(opts.source, "utf8").split("\n").findIndex((line) => /\/\/.*flushes std::cout/.test(line));
  if (at >= 0) table.comment = at + 1;
  return JSON.stringify(table).replace(/</g, "\\u003c");
}
const steps = opts.steps ? stepsTable() : "";
// The side file's name and hash, as JSON in a script element of their own.
function compilerElement() {
  if (!opts.compiler) return "";
  const { file, sha256 } = JSON.parse(readFileSync(opts.compiler, "utf8"));
  if (!/^[\w.-]+$/.test(file) || !/^[A-Za-z0-9+/]{43}=$/.test(sha256)) throw new Error(`${opts.compiler}: no file and SHA-256`);
  return `<script type="application/json" id="compiler">${JSON.stringify({ file, sha256 })}</script>\n`;
}
const later = filled("later.html", {
  SOURCE: sourceSection(), NOTICES: escape(noticesText()), STEPS: steps,
  STEPPINGSTYLE: steppingStyle, STEPPINGSCRIPT: steppingScript.trimEnd(), COMPILER: compilerElement(),
});
const page = filled("page.html", {
  VERSION: escape(opts.version),
  LANGUAGES: languages,
  STYLE: style,
  PROGRAM: opts.wasm ? packed(readFileSync(opts.wasm)) : "",
  SCRIPT: script.trimEnd(),
  // An element of its own on a line of its own, and nothing in the floor,
  // which stays as it was.
  TERMINAL: terminal ? `<script>${terminal.trimEnd()}</script>\n` : "",
  COMPILE: compile.trimEnd(),
  LATER: packed(Buffer.from(later)),
});
if (/[^\0-\x7f]/.test(page)) throw new Error("the page holds a character past ASCII outside a text of its own");
writeFileSync(opts.out, page);

if (opts.components) {
  const list = bundled.map(({ name, version, licence }) => ({ name, version, licence }));
  writeFileSync(opts.components, JSON.stringify(list, null, 2) + "\n");
}
