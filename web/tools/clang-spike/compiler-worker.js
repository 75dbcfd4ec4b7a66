// The compiler's Worker, made by the page from a blob: URL.  @yowasp/clang
// fetch()es its modules and its tar of headers and libraries by URL; this
// hands it the bytes the page has already checked instead, so that nothing
// is fetched (a file:// page cannot fetch a neighbouring file) and nothing
// unchecked is compiled.  The bundle of @yowasp/clang follows this script in
// the same blob (pack.mjs joins them), so this fetch is the one it takes.
const given = {}; // the compiler's files by name, from the page's first message
self.fetch = async (url) => {
  const name = String(url).split("/").pop();
  if (!(name in given)) throw new TypeError(`the page gave no ${name}`);
  const type = name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";
  return new Response(given[name], { headers: { "content-type": type } });
};

// A precompiled header of <iostream> and <string>, if the file brought one,
// built by the same compiler with the same flags
const HEADER = "#include <iostream>\n#include <string>\n";
let header = null;

const COMPILE = ["-O0", "-g", "-fno-exceptions", "-std=c++17"];
const LINK = ["-Wl,--stack-first", "-Wl,-z,stack-size=1048576", "-Wl,--max-memory=16777216"];

async function timed(times, name, work) {
  const start = performance.now();
  const result = await work();
  times[name] = Math.round(performance.now() - start);
  return result;
}

const messages = [];
const options = { stdout: null, stderr: (bytes) => bytes && messages.push(new TextDecoder().decode(bytes)) };

self.onmessage = async ({ data }) => {
  try {
    if (data.files) {
      ({ "pch.h.pch": header = null, ...data.files } = data.files);
      Object.assign(given, data.files);
      const times = {};
      await timed(times, "load", () => deretClang.runClang(null, {}, {
        fetchProgress: ({ doneLength, totalLength }) => postMessage({ progress: [doneLength, totalLength] }),
      }));
      for (const name of Object.keys(given)) delete given[name]; // compiled now; the bytes may go
      postMessage({ loaded: times });
      return;
    }
    const times = {};
    const files = { "main.cpp": data.source };
    const use = data.header ? ["-include-pch", "pch.h.pch"] : [];
    // The header stays beside it: the compiler checks that it has not changed.
    if (data.header) Object.assign(files, { "pch.h": HEADER, "pch.h.pch": header });
    const compiled = await timed(times, "compile", () =>
      deretClang.runClang(["clang++", ...COMPILE, ...use, "-c", "main.cpp", "-o", "main.o"], files, options));
    const linked = await timed(times, "link", () =>
      deretClang.runClang(["clang++", ...LINK, "main.o", "-o", "main.wasm"], { "main.o": compiled["main.o"] }, options));
    const wasm = linked["main.wasm"];
    postMessage({ compiled: times, wasm }, [wasm.buffer]);
  } catch (error) {
    postMessage({ failed: `${error}\n${messages.join("")}` });
  }
};
