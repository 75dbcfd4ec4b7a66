// The compiler's Worker, a classic script the page starts from a blob: URL;
// @yowasp/clang's bundle follows this script in the same blob
// (web/tools/pack-compiler.mjs joins them) as the global deretClang.
//
// The page hands over the compiler's files as the side file carries them,
// each gzip-compressed in base64, checked already; they are decoded here,
// off the page's thread.  @yowasp/clang fetch()es its modules and its tar
// of headers and libraries by URL: the fetch below gives it those bytes by
// name instead, so nothing is fetched (a file:// page cannot fetch a
// neighbouring file).  The compiler stays loaded from one compile to the
// next.
//
// From the page: {files: {NAME: BASE64, ...}}, then {compile: {id, source}}
// as often as the learner presses "Compile and run" (a compile sent before
// the compiler is loaded waits for it).  To the page:
//   {progress: {phase: "unpack"|"load"|"compile"|"link", done, total, then?}}
//     unpack and load in bytes (unpacked, then handed to the compiler),
//     unpack with then, the bytes that load will hand over after it;
//     compile and link as one step each, done 0 of 1
//   {ready: {ms}}                  loaded, ms since the files came
//   {compiled: {id, wasm, table, tableError?, diagnostics, log, ms}}
//   {failed: {id, diagnostics, log, refused?}}
//   {broken: {message, log?}}      a file missing or damaged, or the compiler
//                                  out of memory (log: what it said before):
//                                  no compile after this one
import { compileProgram } from "./compile-program.js";

const NEEDED = ["llvm.core.wasm", "llvm.core2.wasm", "llvm.core3.wasm", "llvm.core4.wasm", "llvm-resources.tar",
                "sysroot.json"];
const given = new Map(); // the compiler's files by name, until it has read them
self.fetch = async (url) => {
  const name = String(url).split("/").pop();
  if (!given.has(name)) throw new TypeError(`the side file gave no ${name}`);
  const type = name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";
  return new Response(given.get(name), { headers: { "content-type": type } });
};

let header = null; // the precompiled header, if the side file has one
let stdout = null; // where the C library keeps stdout's buffer
let loaded = null; // a promise of the compiler, loaded
let broken = null; // why nothing compiles any more

function decode(base64) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let at = 0; at < text.length; at += 1) bytes[at] = text.charCodeAt(at);
  return bytes;
}

// gzip's last four bytes: the size unpacked (below 4 GiB, as all these are)
const unpackedSize = (packed) =>
  packed.length < 18 ? 0 : new DataView(packed.buffer, packed.byteOffset + packed.length - 4).getUint32(0, true);

async function gunzip(packed, counted) {
  const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip")).getReader();
  const chunks = [];
  let size = 0;
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    chunks.push(read.value);
    size += read.value.length;
    counted(read.value.length);
  }
  const bytes = new Uint8Array(size);
  chunks.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.length), 0);
  return bytes;
}

async function load(files) {
  const start = performance.now();
  const missing = NEEDED.filter((name) => !(name in files));
  if (missing.length) throw new Error(`the side file lacks ${missing.join(", ")}`);
  const packed = Object.entries(files).map(([name, base64]) => [name, decode(base64)]);
  const total = packed.reduce((sum, [, bytes]) => sum + unpackedSize(bytes), 0);
  // what the compiler fetches of them: its modules and its tar
  const then = packed.filter(([name]) => name !== "sysroot.json" && NEEDED.includes(name))
    .reduce((sum, [, bytes]) => sum + unpackedSize(bytes), 0);
  let done = 0;
  const counted = (size) => {
    done += size;
    postMessage({ progress: { phase: "unpack", done, total, then } });
  };
  for (const entry of packed) {
    const [name, bytes] = entry;
    entry[1] = null; // the packed bytes go as they are unpacked
    let unpacked;
    try {
      unpacked = await gunzip(bytes, counted);
    } catch (error) {
      throw new Error(`${name} is damaged: ${error.message}`);
    }
    given.set(name, unpacked);
  }
  header = given.get("pch.h.pch") ?? null;
  try {
    stdout = JSON.parse(new TextDecoder().decode(given.get("sysroot.json"))).stdout;
  } catch (error) {
    throw new Error(`sysroot.json is damaged: ${error.message}`);
  }
  if (!Number.isInteger(stdout?.base) || !Number.isInteger(stdout?.end)) throw new Error("sysroot.json is damaged");
  await deretClang.runClang(null, {}, {
    fetchProgress: ({ doneLength, totalLength }) =>
      postMessage({ progress: { phase: "load", done: doneLength, total: totalLength } }),
  });
  given.clear(); // compiled and unpacked now: the bytes may go
  postMessage({ ready: { ms: Math.round(performance.now() - start) } });
}

function breaks(error) {
  broken ??= String(error?.message ?? error);
  postMessage({ broken: { message: broken, ...(typeof error?.log === "string" ? { log: error.log } : {}) } });
}

async function compile({ id, source }) {
  await loaded;
  const start = performance.now();
  const done = await compileProgram(deretClang.runClang, source, {
    header, stdout,
    progress: (phase) => postMessage({ progress: { phase, done: 0, total: 1 } }),
  });
  if (!done.wasm) {
    postMessage({ failed: { id, diagnostics: done.diagnostics, log: done.log, ...(done.refused ? { refused: done.refused } : {}) } });
    return;
  }
  // A module of its own, not a view into the compiler's files, to hand over
  const wasm = done.wasm.byteOffset === 0 && done.wasm.byteLength === done.wasm.buffer.byteLength
    ? done.wasm : done.wasm.slice();
  const ms = { ...done.ms, all: Math.round(performance.now() - start) };
  postMessage({ compiled: { id, wasm, table: done.table, ...(done.table ? {} : { tableError: done.tableError }),
                            diagnostics: done.diagnostics, log: done.log, ms } }, [wasm.buffer]);
}

let queue = Promise.resolve(); // one compile at a time, in the order asked
self.onmessage = ({ data }) => {
  if (data.files && !loaded) {
    loaded = load(data.files);
    loaded.catch(breaks);
  } else if (data.compile) {
    queue = queue.then(() => {
      if (broken) return breaks(broken);
      if (!loaded) return breaks("a compile came before the compiler's files");
      return compile(data.compile).catch(breaks);
    });
  }
};
