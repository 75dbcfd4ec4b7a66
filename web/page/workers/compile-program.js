// A learner's main.cpp made into a module the page runs and steps: a pure
// function of the source and of the compiler it is given, so that the
// compiler's Worker (compiler-worker.js) and the tests under node run the
// same steps.  runClang is @yowasp/clang's: runClang(args, files, options)
// gives the files after the command, or throws its Exit (a number `code`
// and the `files`) where the command failed.
//
// The steps are those of deret's own module (web/tools/steps.mjs): main.cpp
// to assembly, the calls of instrument() put in, that assembled and linked,
// and the table read from the module's DWARF by readFunctions() and programTable().
// A main that the table cannot be made for (main(argc, argv), or what
// instrument() does not know) still runs: from its own assembly, with no
// table, and `tableError` says why.
//
// compileProgram() gives
//   { wasm, table, tableError?, diagnostics, log, ms }    compiled (warnings or not)
//   { diagnostics, log, ms }                               did not compile or link
//   { refused, diagnostics: [], log: "" }                  never given to the compiler
// and throws anything else the compiler throws (out of memory, a damaged
// module), with `log`, what the compiler had said by then: the compiler is
// broken then, not the program.
import { readFunctions } from "../stepping/dwarf.js";
import { StepsError, instrument, programTable } from "../stepping/step-calls.js";

export const COMPILE = ["-O0", "-g", "-fno-exceptions", "-std=c++17"];
// The stack first, so that an overflow traps instead of writing over the
// data; memory bounded; stdout's address exported for what std::cout holds,
// and where the heap begins, for the blocks from new that pointers point at.
export const LINK = ["-Wl,--stack-first", "-Wl,-z,stack-size=1048576", "-Wl,--max-memory=67108864",
                     "-Wl,--export=stdout", "-Wl,--export=__heap_base"];
// What the precompiled header holds, built by the same compiler with COMPILE:
// <iostream>, which nearly every learner's program includes.  It is used
// only for a source that includes it itself, so that nothing compiles in the
// page that a compiler without it would refuse.
export const HEADER = "#include <iostream>\n";
// What the header is built with besides COMPILE: its templates instantiated
// once, there, and not again in each program that uses it (a fifth of a
// compile's time).
export const HEADER_ONLY = ["-fpch-instantiate-templates"];
const INCLUDES_HEADER = /^[ \t]*#[ \t]*include[ \t]*<iostream>/m;
export const MAX_SOURCE = 64 * 1024; // bytes of UTF-8

// Why a source is not given to the compiler: "empty" (nothing but blanks),
// "too-large" (over MAX_SOURCE bytes), "not-utf8"; null if it may be.
// source: a string, or the bytes of a file the learner picked.
export function refusal(source) {
  let text = source;
  if (typeof source !== "string") {
    if (source.length > MAX_SOURCE) return "too-large";
    try {
      text = new TextDecoder("utf-8", { fatal: true }).decode(source);
    } catch {
      return "not-utf8";
    }
  } else if (/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.test(source)) {
    return "not-utf8"; // half of a surrogate pair has no UTF-8
  } else if (new TextEncoder().encode(source).length > MAX_SOURCE) {
    return "too-large";
  }
  return /^\s*$/.test(text) ? "empty" : null;
}

// clang's messages about main.cpp: `main.cpp:LINE:COL: error: TEXT`
// (a fatal error is an error), in order; notes are left out.  An error or
// warning elsewhere, in a header or from the linker, comes with no line,
// so that a program that did not compile always has one.
export function parseDiagnostics(log) {
  const found = [];
  for (const line of log.split("\n")) {
    const ours = /^main\.cpp:(\d+):(\d+): (fatal error|error|warning): (.*)$/.exec(line);
    if (ours) {
      found.push({ line: Number(ours[1]), column: Number(ours[2]),
                   severity: ours[3] === "warning" ? "warning" : "error", text: ours[4] });
      continue;
    }
    const elsewhere = /^(?:(.*?): )?(fatal error|error|warning): (.*)$/.exec(line);
    if (elsewhere && !/^main\.cpp:/.test(line)) {
      const where = elsewhere[1] ? `${elsewhere[1]}: ` : "";
      found.push({ line: null, column: null, severity: elsewhere[2] === "warning" ? "warning" : "error",
                   text: `${where}${elsewhere[3]}` });
    }
  }
  return found;
}

const isExit = (error) => error instanceof Error && typeof error.code === "number" && "files" in error;
function joinedBytes(chunks) {
  const all = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
  chunks.reduce((at, chunk) => (all.set(chunk, at), at + chunk.length), 0);
  return all;
}
const joined = (chunks) => new TextDecoder().decode(joinedBytes(chunks));
const bytes = (file) => (typeof file === "string" ? new TextEncoder().encode(file) : file);

// options: header (the precompiled header's bytes, or null), stdout (where
// the C library keeps stdout's buffer, sysroot.json's), clock (ms, for the
// times), progress(phase) before each phase ("compile", "link").
export async function compileProgram(runClang, source, options = {}) {
  const { header = null, stdout = null, clock = () => performance.now(), progress = () => {} } = options;
  const refused = refusal(source);
  if (refused) return { refused, diagnostics: [], log: "" };
  const log = [];
  const decoder = new TextDecoder();
  const run = { stdout: null, stderr: (chunk) => chunk && log.push(decoder.decode(chunk, { stream: true })),
                decodeASCII: false };
  const ms = {};
  const failed = () => {
    const all = log.join("");
    return { diagnostics: parseDiagnostics(all), log: all, ms };
  };
  async function timed(name, args, files, options = run) {
    const start = clock();
    try {
      return await runClang(["clang++", ...args], files, options);
    } catch (error) {
      // what it said before it failed in itself ("LLVM ERROR: out of memory")
      if (error instanceof Error && !isExit(error)) error.log ??= log.join("");
      throw error;
    } finally {
      ms[name] = Math.round(clock() - start);
    }
  }

  progress("compile");
  const files = { "main.cpp": source };
  const pch = header && INCLUDES_HEADER.test(source) ? ["-include-pch", "pch.h.pch"] : [];
  // The header stays beside it: the compiler checks that it has not changed.
  if (pch.length) Object.assign(files, { "pch.h": HEADER, "pch.h.pch": header });
  // The assembly comes on standard output: written to a file of the
  // compiler's own in its many small writes, it took ten times as long.
  const chunks = [];
  const toAssembly = { ...run, stdout: (chunk) => chunk && chunks.push(chunk.slice()) };
  let assembly;
  try {
    await timed("compile", [...COMPILE, ...pch, "-S", "main.cpp", "-o", "-"], files, toAssembly);
    assembly = joined(chunks);
  } catch (error) {
    if (isExit(error)) return failed();
    throw error;
  }
  // The object comes on standard output too: the assembler writes its file
  // a few bytes at a time, and each write copies the whole file (in
  // Chromium, three quarters of the assembler's time).
  async function assembled(text, name) {
    const parts = [];
    await timed("assemble", ["-c", name, "-o", "-"], { [name]: text },
                { ...run, stdout: (chunk) => chunk && parts.push(chunk.slice()) });
    return joinedBytes(parts);
  }
  let stepped = null;
  let tableError = null;
  try {
    stepped = instrument(assembly);
  } catch (error) {
    if (!(error instanceof StepsError)) throw error;
    tableError = error.message;
  }
  // Assembled for the same target: -g here would describe the assembly itself.
  let object;
  const before = log.length; // what the compiler said of main.cpp stays
  try {
    object = stepped ? await assembled(stepped.text, "main.step.s") : await assembled(assembly, "main.s");
  } catch (error) {
    if (!isExit(error) || !stepped) throw error;
    // What instrument() wrote did not assemble: the program as compiled then.
    tableError = `the assembly with the calls in did not assemble: ${log.slice(before).join("").trim()}`;
    log.length = before;
    object = await assembled(assembly, "main.s");
    stepped = null;
  }
  progress("link");
  let wasm;
  try {
    wasm = bytes((await timed("link", [...LINK, "main.o", "-o", "main.wasm"], { "main.o": object }))["main.wasm"]);
  } catch (error) {
    if (isExit(error)) return failed();
    throw error;
  }
  let table = null;
  if (stepped) {
    const start = clock();
    try {
      table = programTable(readFunctions(wasm), { source: "main.cpp", frame: stepped.frame, lines: stepped.lines,
                                                  functions: stepped.functions });
      if (stdout) table.stdout = stdout;
    } catch (error) {
      if (!(error instanceof StepsError)) throw error;
      tableError = error.message;
    }
    ms.table = Math.round(clock() - start);
  }
  const all = log.join("");
  return { wasm, table, ...(table ? {} : { tableError }), diagnostics: parseDiagnostics(all), log: all, ms };
}
