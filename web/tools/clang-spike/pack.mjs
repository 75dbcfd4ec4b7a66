// Packs @yowasp/clang as one file to put beside the page, deret-clang.js:
//
//     deretClang({"worker.js": "...", "llvm.core.wasm": "...", ...});
//
// each file gzip-compressed in base64, the compiler's Worker (its bundle of
// @yowasp/clang after compiler-worker.js) among them.  A page may run it by
// <script src> with its SHA-256 in the integrity attribute, or read it from
// a file the learner picks and check its SHA-256 itself: either way nothing
// in it runs or is compiled unchecked.  Returns the file's bytes and hash.
import { readFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { buildSync } from "esbuild";

const here = dirname(fileURLToPath(import.meta.url));
const generated = join(here, "../../node_modules/@yowasp/clang/gen");
export const COMPILER_FILES = ["llvm.core.wasm", "llvm.core2.wasm", "llvm.core3.wasm", "llvm.core4.wasm", "llvm-resources.tar"];

export function workerSource() {
  const bundle = buildSync({
    entryPoints: [join(generated, "bundle.js")], bundle: true, write: false, format: "iife",
    globalName: "deretClang", platform: "browser", external: ["node:*"], logLevel: "error",
    // Only a name for the files the Worker's fetch hands over by name
    define: { "import.meta.url": '"file:///clang/"' },
  }).outputFiles[0].text;
  return `${readFileSync(join(here, "compiler-worker.js"), "utf8")}\n${bundle}`;
}

function encodedFiles(header) {
  const entries = { "worker.js": Buffer.from(workerSource()) };
  if (header) entries["pch.h.pch"] = header;
  for (const name of COMPILER_FILES) entries[name] = readFileSync(join(generated, name));
  const encoded = Object.fromEntries(Object.entries(entries).map(([name, bytes]) =>
    [name, gzipSync(bytes, { level: 9 }).toString("base64")]));
  return encoded;
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("base64");

// header: a precompiled header to carry as pch.h.pch, or none
export function pack(header = null) {
  const bytes = Buffer.from(`deretClang(${JSON.stringify(encodedFiles(header))});\n`);
  return { bytes, sha256: sha256(bytes) };
}

// The same files as a style sheet, which a file:// page in Chromium can load
// and read where it can neither fetch nor check a script's integrity.  Its
// custom properties --deret-clang-0, -1, ... hold, in turn, the text
// "NAME:BASE64 NAME:BASE64 ...", a million characters each (Chromium drops
// a value of ten million); the page hashes the whole text before it uses
// any of it.  A style sheet runs no code, and loaded inside a shadow root it
// styles nothing of the page either.
export const STYLE_CHUNK = 1_000_000;
export function packStyle(header = null) {
  const text = Object.entries(encodedFiles(header)).map(([name, data]) => `${name}:${data}`).join(" ");
  const chunks = [];
  for (let at = 0; at < text.length; at += STYLE_CHUNK) {
    chunks.push(`--deret-clang-${chunks.length}:"${text.slice(at, at + STYLE_CHUNK)}"`);
  }
  return { bytes: Buffer.from(`:host{${chunks.join(";")}}\n`), sha256: sha256(Buffer.from(text)) };
}
