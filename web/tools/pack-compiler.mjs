// Builds the file beside the page that carries everything for editing the
// program in it, deret-VERSION-compiler.css, with its hash for the page
// and its notices:
//
//     node pack-compiler.mjs --version V --out deret-V-compiler.css --json compiler.json
//                            --notices deret-V-compiler-notices.txt
//
// The file is a style sheet, which a page opened from file:// can load
// and read in Chromium and Firefox where it can fetch nothing:
// `:host{--deret-clang-0:"...";--deret-clang-1:"...";...}`, its custom
// properties of at most STYLE_CHUNK characters each, joined in order, the
// text `NAME:BASE64 NAME:BASE64 ...`, each BASE64 a file gzip-compressed
// (level 9, no name, no time).  The page checks the SHA-256 of that
// joined text, which --json writes as {file, sha256 (base64), bytes},
// before anything in it is used.  The files, in order:
//
// - editing.js: web/page/editing/editing.js bundled (globalName deretEditing),
//   with COMPILED_BY, the SHA-256 of all the files below;
// - compiler-worker.js: web/page/workers/compiler-worker.js bundled, followed by
//   @yowasp/clang's bundle (as the global deretClang);
// - program-worker.js: web/page/workers/program-worker.js bundled;
// - the compiler's own files, as @yowasp/clang has them;
// - pch.h.pch: <iostream> and <string> precompiled by that compiler with
//   the flags of a learner's program (compile-program.js's);
// - sysroot.json: where that compiler's C library keeps stdout's buffer
//   (stdout-layout.mjs's check, on stdout-check.cpp compiled and linked as
//   a learner's program is), after string-check.cpp, built the same way,
//   showed that values.js reads its std::string: either check failing
//   stops the build.
//
// The same inputs give the same bytes.  --notices writes the notices of
// everything the file carries: the npm packages bundled in, the compiler,
// and the C and C++ libraries it links into a learner's program.
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs, promisify } from "node:util";
import { constants, gunzipSync, gzip } from "node:zlib";
import * as esbuild from "esbuild";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const generated = join(web, "node_modules/@yowasp/clang/gen");
export const COMPILER_FILES = ["llvm.core.wasm", "llvm.core2.wasm", "llvm.core3.wasm", "llvm.core4.wasm",
                               "llvm-resources.tar"];
// Chromium drops a custom property of ten million characters.
export const STYLE_CHUNK = 1_000_000;

const sha256 = (text) => createHash("sha256").update(text).digest("base64");
// gzip as the side file has it: level 9, and node writes no name and no time.
export const packed = async (bytes) =>
  (await promisify(gzip)(bytes, { level: constants.Z_BEST_COMPRESSION })).toString("base64");

// The style sheet of [[name, base64], ...]: { css, sha256 } of its joined text.
export function packStyle(entries) {
  for (const [name, data] of entries) {
    if (!/^[\w.-]+$/.test(name) || !/^[A-Za-z0-9+/=]*$/.test(data)) throw new Error(`${name}: not a name and base64`);
  }
  const text = entries.map(([name, data]) => `${name}:${data}`).join(" ");
  const chunks = [];
  for (let at = 0; at < text.length; at += STYLE_CHUNK) {
    chunks.push(`--deret-clang-${chunks.length}:"${text.slice(at, at + STYLE_CHUNK)}"`);
  }
  return { css: `:host{${chunks.join(";")}}\n`, sha256: sha256(text) };
}

// The joined text of a style sheet packStyle() wrote, and its files as
// [[name, bytes], ...] (what the page does, for the tests).
export function unpackStyle(css) {
  const body = /^:host\{(.*)\}\n$/s.exec(css);
  if (!body) throw new Error("not a side file's style sheet");
  const parts = body[1].split(";").map((part, n) => {
    const property = /^--deret-clang-(\d+):"([^"]*)"$/.exec(part);
    if (!property || Number(property[1]) !== n) throw new Error(`property ${n} is not --deret-clang-${n}`);
    return property[2];
  });
  const text = parts.join("");
  const files = text.split(" ").map((entry) => {
    const at = entry.indexOf(":");
    return [entry.slice(0, at), new Uint8Array(gunzipSync(Buffer.from(entry.slice(at + 1), "base64")))];
  });
  return { text, sha256: sha256(text), files, chunks: parts.map((part) => part.length) };
}

// A classic script, minified for the browsers the page supports, with what
// it bundled (for the notices).
async function bundled(entry, options = {}) {
  const built = await esbuild.build({
    entryPoints: [entry], absWorkingDir: web, bundle: true, minify: true, format: "iife",
    target: ["chrome111", "firefox113", "safari16.4"], legalComments: "none", write: false,
    logLevel: "warning", metafile: true, platform: "browser", ...options,
  });
  return { text: built.outputFiles[0].text, inputs: Object.keys(built.metafile.inputs) };
}

// The compiler's bundle, which fetches its files by URL: only their names
// matter, which the Worker's own fetch hands over.
const clangBundle = () => bundled(join(generated, "bundle.js"), {
  globalName: "deretClang", external: ["node:*"], define: { "import.meta.url": '"file:///clang/"' },
});

// The precompiled header and sysroot.json, made with the compiler under
// node; a check that fails throws with what it found.
async function sysroot() {
  const { runClang } = await import("@yowasp/clang");
  const { COMPILE, HEADER, HEADER_ONLY, LINK } = await import("../page/workers/compile-program.js");
  const { findLayout } = await import("./stdout-layout.mjs");
  const { stringsMisread } = await import("./string-layout.mjs");
  const said = [];
  const written = [];
  const options = { stdout: (bytes) => bytes && written.push(Buffer.from(bytes)),
                    stderr: (bytes) => bytes && said.push(Buffer.from(bytes)), decodeASCII: false };
  const run = async (args, files) => {
    try {
      return await runClang(["clang++", ...args], files, options);
    } catch (error) {
      throw new Error(`clang++ ${args.join(" ")}: ${error.message}\n${Buffer.concat(said)}`);
    }
  };
  await runClang(null, {}, { fetchProgress: () => {} });
  // On standard output: the compiler's own files take many small writes slowly.
  await run([...COMPILE, ...HEADER_ONLY, "-x", "c++-header", "pch.h", "-o", "-"], { "pch.h": HEADER });
  const header = Buffer.concat(written);
  const built = async (name) => {
    const files = { "main.cpp": readFileSync(join(web, "tools", name)), "pch.h": HEADER, "pch.h.pch": header };
    const { "main.o": object } = await run([...COMPILE, "-include-pch", "pch.h.pch", "-c", "main.cpp", "-o", "main.o"], files);
    return (await run([...LINK, "main.o", "-o", "main.wasm"], { "main.o": object }))["main.wasm"];
  };
  const stdout = await findLayout(await built("stdout-check.cpp"));
  const misread = stringsMisread(await built("string-check.cpp"), "string-check.cpp");
  if (misread) throw new Error(`values.js does not read this compiler's std::string: ${misread}`);
  return { header, json: `${JSON.stringify({ stdout, strings: "read as values.js reads them" })}\n` };
}

// The npm packages in the bundles, each with its licence texts; the
// compiler's package carries none, and is told of apart.
function packagesOf(inputs) {
  const lock = JSON.parse(readFileSync(join(web, "package-lock.json"), "utf8"));
  const found = new Map();
  for (const input of inputs) {
    const parts = input.split("/");
    const at = parts.lastIndexOf("node_modules");
    if (at < 0) continue;
    const folder = parts.slice(0, at + (parts[at + 1].startsWith("@") ? 3 : 2)).join("/");
    if (found.has(folder) || folder.endsWith("@yowasp/clang")) continue;
    const pinned = lock.packages[folder];
    if (!pinned) throw new Error(`${folder} is bundled, but package-lock.json does not pin it`);
    const meta = JSON.parse(readFileSync(join(web, folder, "package.json"), "utf8"));
    const texts = readdirSync(join(web, folder)).filter((name) => /^(licen[cs]e|copying)/i.test(name)).sort();
    if (!texts.length) throw new Error(`${meta.name} is bundled, but carries no licence file`);
    found.set(folder, { name: meta.name, version: pinned.version, licence: pinned.license ?? meta.license,
                        texts: texts.map((name) => [name, readFileSync(join(web, folder, name), "utf8")]) });
  }
  return [...found.values()].sort((a, b) => (a.name < b.name ? -1 : 1));
}

// Debian's texts for the libraries the compiler links in: the copyright
// files of its packages of the same projects, and the Apache licence.
const DOC = "/usr/share/doc";
function systemTexts() {
  const libcxx = readdirSync(DOC).filter((name) => /^libc\+\+-\d+-dev-wasm32$/.test(name)).sort().pop();
  const wanted = [
    ["WASI libc (wasi-libc): copyright notice, as Debian's package wasi-libc gives it", join(DOC, "wasi-libc/copyright")],
    [`LLVM (libc++, libc++abi, compiler-rt, Clang, LLD): copyright notice, as Debian's package ${libcxx} gives it`,
     libcxx && join(DOC, libcxx, "copyright")],
    ["The licence Apache-2.0, which the LLVM exception above amends", "/usr/share/common-licenses/Apache-2.0"],
  ];
  for (const [what, path] of wanted) {
    if (!path || !existsSync(path)) {
      throw new Error(`${what}: not found; install Debian's wasi-libc and libc++-dev-wasm32 (scripts/install-deps.sh web)`);
    }
  }
  return wanted.map(([what, path]) => [what, readFileSync(path, "utf8")]);
}

function noticesText(version, packages) {
  const clang = JSON.parse(readFileSync(join(web, "node_modules/@yowasp/clang/package.json"), "utf8"));
  const rule = "=".repeat(78);
  const lines = [
    `deret ${version}, editing in the web page: notices of what deret-${version}-compiler.css carries`, "",
    `1. ${clang.name} ${clang.version}, licence ${clang.license} (as its package.json gives it; the`,
    "   package carries no licence text). Clang and LLD of the LLVM Project built as",
    "   WebAssembly, with the headers and libraries they compile and link a program with:",
    "   - LLVM, Clang, LLD, libc++, libc++abi, compiler-rt: Apache-2.0 WITH LLVM-exception",
    "   - WASI libc (wasi-libc): MIT AND BSD-2-Clause AND CC0-1.0, file by file as its",
    "     copyright notice below gives it",
    "   A program compiled in the page contains parts of libc++, libc++abi, compiler-rt",
    "   and wasi-libc; the LLVM exception covers those of LLVM's.",
  ];
  packages.forEach((p, n) => lines.push(`${n + 2}. ${p.name} ${p.version}, licence ${p.licence}`));
  lines.push("");
  for (const [what, text] of systemTexts()) lines.push(rule, what, rule, "", text.trimEnd(), "");
  for (const p of packages) {
    for (const [name, text] of p.texts) lines.push(rule, `${p.name} ${p.version}: ${name}`, rule, "", text.trimEnd(), "");
  }
  return lines.join("\n");
}

async function main() {
  const { values: opts } = parseArgs({
    options: { version: { type: "string" }, out: { type: "string" }, json: { type: "string" },
               notices: { type: "string" }, components: { type: "string" } },
  });
  if (!opts.version || !opts.out || !opts.json || !opts.notices) {
    console.error("usage: node pack-compiler.mjs --version V --out deret-V-compiler.css --json compiler.json " +
                  "--notices deret-V-compiler-notices.txt [--components compiler-components.json]");
    process.exit(2);
  }
  // The compiler's files are compressed meanwhile, on zlib's threads.
  const compressed = COMPILER_FILES.map((name) => packed(readFileSync(join(generated, name))));
  const [compiler, clang, program] = await Promise.all([
    bundled(join(web, "page/workers/compiler-worker.js")),
    clangBundle(),
    bundled(join(web, "page/workers/program-worker.js")),
  ]);
  let made;
  try {
    made = await sysroot();
  } catch (error) {
    console.error(`pack-compiler.mjs: ${error.message}`);
    process.exit(1);
  }
  const compiling = [
    ["compiler-worker.js", await packed(`${compiler.text}\n${clang.text}`)],
    ["program-worker.js", await packed(program.text)],
    ...await Promise.all(COMPILER_FILES.map(async (name, n) => [name, await compressed[n]])),
    ["pch.h.pch", await packed(made.header)],
    ["sysroot.json", await packed(made.json)],
  ];
  // What makes and runs a learner's program, named for the programs that
  // editing keeps compiled (kept-compiles.js): a change to any of it
  // compiles them anew.
  const compiledBy = sha256(compiling.map(([name, data]) => `${name}:${data}`).join(" "));
  const editing = await bundled(join(web, "page/editing/editing.js"),
                                { globalName: "deretEditing", define: { COMPILED_BY: JSON.stringify(compiledBy) } });
  const entries = [["editing.js", await packed(editing.text)], ...compiling];
  const { css, sha256: hash } = packStyle(entries);
  writeFileSync(opts.out, css);
  writeFileSync(opts.json, `${JSON.stringify({ file: basename(opts.out), sha256: hash, bytes: css.length })}\n`);
  // @yowasp/clang's own bundle carries @yowasp/runtime and nanotar, as its
  // package.json and the bundle's comments tell (nanotar 0.2.0, by its code):
  // both pinned in the lock file for their licence texts.
  const carried = ["node_modules/@yowasp/runtime/lib/api.js", "node_modules/nanotar/dist/index.mjs"];
  const packages = packagesOf([...editing.inputs, ...compiler.inputs, ...program.inputs, ...carried]);
  writeFileSync(opts.notices, `${noticesText(opts.version, packages)}\n`);
  // For the release's SBOM: each npm package in the file, the compiler first.
  if (opts.components) {
    const clang = JSON.parse(readFileSync(join(web, "node_modules/@yowasp/clang/package.json"), "utf8"));
    const list = [{ name: clang.name, version: clang.version, licence: clang.license },
                  ...packages.map(({ name, version, licence }) => ({ name, version, licence }))];
    writeFileSync(opts.components, `${JSON.stringify(list, null, 2)}\n`);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
