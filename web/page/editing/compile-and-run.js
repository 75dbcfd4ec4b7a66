// Compile and run: the editor's text compiled (the compiler: compiler-
// client.js), what the compiler says shown, and the changed program run
// in a Worker of its own (changed-program.js), stepped as the page's own
// program is, to the pause and with the breakpoints asked, where a link
// asks.  While it compiles, <html> has data-state="compiling", with
// #progress; where the text does not compile, data-state="compile-failed",
// with the diagnostics.  The program that runs from then on, and its
// listing, is the changed one (swap(), or own() for the page's own).
import { encodeCode } from "./code-link.js";
import { workerProgram } from "./changed-program.js";
import { Stopped, startCompiler } from "./compiler-client.js";
import { keptCompiles } from "./kept-compiles.js";
import { unpack } from "../shell/unpack.js";
import { sourceListing } from "../shell/listing.js";

const REFUSED = { empty: "refusedEmpty", "too-large": "refusedLarge", "not-utf8": "refusedUtf8" };
const BOUND = 30_000; // ms a compile may take, the compiler's loading included

// What the status says of a compile that failed in the compiler itself
// (out of memory, a crash), or was stopped: what happened, what to do.
function failure(error) {
  if (error instanceof Stopped) {
    return [error.message === "bound" ? "compileTooLong" : "compileStopped", { seconds: BOUND / 1000 }];
  }
  const said = `${error.message}\n${error.log ?? ""}`;
  if (/out of memory|allocation failed|could not allocate/i.test(said)) return ["compilerOutOfMemory"];
  return ["compilerCrashed", { message: error.message }];
}

// editor: the editor (editor.js); tell(found): shows what the compiler
// found; swap: { use(program, table, listing, code), own() }; entries: the
// side file's; parts: the page's.  Gives compileAndRun(asked), stop(),
// which stops a compile under way (Stop), and forget(), which leaves one
// unheeded.  A compile that takes longer than BOUND is stopped; after a
// compiler that failed or was stopped, the next compile has a new one.
export function compiling({ editor, tell, swap, entries, parts }) {
  const { root, say, setState, controls } = parts;
  const progress = document.getElementById("progress");
  const started = () => {
    const counted = loadingCount();
    const loading = startCompiler(entries, (told) => {
      const { phase } = told;
      const [done, total] = counted(told);
      progress.hidden = false;
      progress.max = total || 1;
      progress.value = done;
      if (root.dataset.state !== "compiling") return;
      if (phase === "compile" || phase === "link") say("compiling");
      else say("compilerLoading", { done: (done / 1e6).toFixed(1), total: (total / 1e6).toFixed(1) });
    });
    // Loaded, the bar goes, but where a compile goes on with it (one whose
    // program was compiled before does not wait for the compiler).
    loading.then((compiler) => compiler.ready).then(() => {
      if (root.dataset.state !== "compiling") progress.hidden = true;
    });
    return loading;
  };
  // loading at once, so that the first compile finds it ready, but in a
  // task of its own: the page's thread hands the compiler its 35 MB
  let compiler = null;
  setTimeout(() => { compiler ??= started(); });
  // COMPILED_BY: what compiles, named by the side file's build
  const kept = keptCompiles(typeof COMPILED_BY === "string" ? COMPILED_BY : null);
  let programScript = null; // the program-worker script, once unpacked
  let latest = null; // the compile asked for last

  async function compileAndRun(asked = null) {
    const text = editor.text();
    if (typeof WebAssembly.Suspending !== "function") {
      say("noJspi");
      return;
    }
    const mine = (latest = Symbol("compile"));
    parts.current()?.drop();
    setState("compiling");
    say("compiling");
    progress.hidden = false;
    progress.removeAttribute("value");
    compiler ??= started();
    const using = compiler;
    const before = await kept.find(text);
    let result = before && { compiled: before };
    if (!result) {
      const bound = setTimeout(() => using.then((it) => it.stop("bound")), BOUND);
      try {
        result = await (await using).compile(text);
      } catch (error) {
        if (compiler === using) compiler = null; // a new one for the next compile
        if (mine !== latest) return;
        progress.hidden = true;
        swap.own();
        say(...failure(error));
        return;
      } finally {
        clearTimeout(bound);
      }
      if (result.compiled) kept.keep(text, result.compiled);
    }
    if (mine !== latest) return; // another compile was asked for meanwhile
    progress.hidden = true;
    if (result.failed) {
      tell(result.failed.diagnostics);
      const errors = result.failed.diagnostics.filter(({ severity }) => severity === "error").length;
      setState("compile-failed");
      // a text the compiler is not given: empty, too long, not UTF-8
      if (result.failed.refused) say(REFUSED[result.failed.refused] ?? "refusedOther");
      else say(errors === 1 ? "compileFailedOne" : "compileFailed", { errors });
      return;
    }
    const { wasm, table, diagnostics: found } = result.compiled;
    tell(found);
    programScript ??= new TextDecoder().decode(await unpack(entries.get("program-worker.js")));
    const program = workerProgram(programScript, wasm, table);
    const listing = document.createElement("div");
    listing.innerHTML = sourceListing(text);
    swap.use(program, table ?? { steps: [], variables: [] }, listing.firstElementChild, await encodeCode(text));
    // The terminal in sight, where the changed program's output goes.
    document.getElementById("terminal").scrollIntoView({ block: "nearest" });
    // A link's program: its status says so, with the pause it asks for.
    const from = asked ? { name: "fromLink", values: {} } : null;
    if (asked?.pause) controls.open({ ...asked, code: null, from });
    else {
      if (asked) controls.open({ ...asked, code: null, pause: null });
      parts.run();
      say("changedRuns", {}, from);
    }
  }
  return {
    compileAndRun,
    stop: () => compiler?.then((it) => it.stop("stopped")),
    forget: () => { latest = null; },
  };
}

// The compiler's loading counts once, from nothing to the whole: the
// files unpacked, then handed to the compiler (its own count of those,
// scaled to what the unpacking said they would be).  Gives [done, total]
// for each progress the compiler tells.
function loadingCount() {
  let unpacking = null; // { total, then }, once the unpacking has begun
  return ({ phase, done, total, then = 0 }) => {
    if (phase === "unpack") unpacking = { total, then };
    if (!unpacking || (phase !== "unpack" && phase !== "load")) return [done, total];
    const whole = unpacking.total + unpacking.then;
    if (phase === "unpack") return [done, whole];
    return [unpacking.total + (total ? Math.min(done / total, 1) : 0) * unpacking.then, whole];
  };
}
