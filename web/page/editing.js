// Editing the program in the page: the side file's script, which the page
// runs once the learner asks to edit (edit-loader.js).  It brings the
// editor (editor.js), which keeps the learner's text in the browser as it
// is typed; Compile and run, which has the compiler (compiler.js) build the
// text, shows what the compiler says, and runs the changed program in a
// Worker of its own (worker-run.js), stepped as the page's own program is;
// Restore the original; and the link that holds a changed program
// (code-link.js).  While a changed program is what the page runs, <html>
// has data-program="changed".
//
// - data-state="compiling" while the compiler loads or compiles, with
//   #progress;
// - data-state="compile-failed" with #diagnostics where it does not
//   compile: an <li> for each error and warning, data-line, data-column,
//   data-severity, its text the compiler's.
import { openEditor } from "./editor.js";
import { encodeCode } from "./code-link.js";
import { workerProgram } from "./worker-run.js";
import { Compiler } from "./compiler.js";
import { unpack } from "./unpack.js";
import { sourceListing } from "../tools/source.mjs";
import { EDITING_TEXTS } from "./editing-texts.js";

const KEPT = "deret-main.cpp"; // where the browser keeps the learner's text
const SIDE = new Set(["editing.js", "compiler-worker.js", "program-worker.js"]);
const REFUSED = { empty: "refusedEmpty", "too-large": "refusedLarge", "not-utf8": "refusedUtf8" };
const TRAPS = { stack: "trapStack", divide: "trapDivide", abort: "trapAbort", memory: "trapMemory", other: "trapOther" };

const keep = (text) => {
  try {
    if (text === null) localStorage.removeItem(KEPT);
    else localStorage.setItem(KEPT, text);
  } catch {
    // storage refused (a private window, some file:// pages): the text stays in the editor
  }
};
const kept = () => {
  try {
    return localStorage.getItem(KEPT);
  } catch {
    return null;
  }
};

const element = (name, fields = {}, ...children) => {
  const made = Object.assign(document.createElement(name), fields);
  made.append(...children);
  return made;
};
const labelled = (name, text, translate, fields = {}) => {
  const made = element(name, fields, translate(text));
  made.dataset.text = text;
  return made;
};

// The editor's place on the page: in the source section, in place of the
// listing (which stands beside main's variables while a run steps).
const STYLE = `
#source.editing > .listing { display: none; }
#editing .tools { display: flex; flex-wrap: wrap; gap: 0.5rem; margin: 0.5rem 0; }
#editing #editor { border: 1px solid currentColor; max-height: 70vh; overflow: auto; }
#editing .diagnostics ul { padding-left: 1.2rem; font-family: monospace; white-space: pre-wrap; }
#editing [data-severity="error"] { color: var(--error, #b00020); }
@media (prefers-color-scheme: dark) { #editing [data-severity="error"] { color: #ff8a80; } }
`;

export function install(parts) {
  document.head.append(element("style", { textContent: STYLE }));
  const { root, say, translate, addTexts, setState, onLanguage, controls, entries, slave, drawn, term } = parts;
  addTexts(EDITING_TEXTS);
  const source = document.getElementById("source");
  const area = document.getElementById("editing");
  const progress = document.getElementById("progress");
  const save = document.getElementById("save");
  const original = document.getElementById("code").textContent; // the file, byte for byte
  const ownListing = document.querySelector(".listing");
  const ownTable = JSON.parse(document.getElementById("steps").textContent);
  const ownSave = save.href;

  // A link that the program writes (OSC 8) opens only once the learner has
  // said so, in the page's language.
  term.options.linkHandler = {
    activate(event, uri) {
      if (/^https?:/i.test(uri) && window.confirm(translate("openLink", { uri }))) window.open(uri, "_blank", "noopener");
    },
  };

  const texts = { program: null }; // the program-worker script, once unpacked
  const showProgress = ({ phase, done, total }) => {
    progress.hidden = false;
    progress.max = total || 1;
    progress.value = done;
    if (root.dataset.state !== "compiling") return;
    if (phase === "compile" || phase === "link") say("compiling");
    else say("compilerLoading", { done: (done / 1e6).toFixed(1), total: (total / 1e6).toFixed(1) });
  };
  const files = Object.fromEntries([...entries].filter(([name]) => !SIDE.has(name)));
  const compiler = unpack(entries.get("compiler-worker.js"))
    .then((bytes) => new Compiler(new TextDecoder().decode(bytes), files, showProgress));

  const compileButton = labelled("button", "compile", translate, { type: "button", id: "compile" });
  const restoreButton = labelled("button", "restore", translate, { type: "button", id: "restore" });
  const heading = labelled("h3", "diagnostics", translate, { id: "diagnostics-heading" });
  const diagnostics = element("ul", { id: "diagnostics" });
  diagnostics.setAttribute("aria-labelledby", heading.id);
  const holder = element("div", { id: "editor" });
  area.replaceChildren(holder, element("p", { className: "tools" }, compileButton, " ", restoreButton),
                       element("div", { className: "diagnostics", hidden: true }, heading, diagnostics));
  // Save main.cpp saves what the editor holds, which the browser keeps (but
  // a link's program, which the address holds: the learner's own change
  // stays kept until the learner edits that one).
  const held = (text, kept = true) => {
    if (kept) keep(text === original ? null : text);
    save.href = text === original ? ownSave : `data:text/plain;charset=utf-8,${encodeURIComponent(text)}`;
  };
  const editor = openEditor(holder, { text: kept() ?? original, label: translate("editorLabel"), onChange: held });
  held(editor.text());
  onLanguage(() => holder.querySelector("[contenteditable]")?.setAttribute("aria-label", translate("editorLabel")));

  // What the compiler said, listed under the editor and marked in it.
  function tell(found) {
    diagnostics.replaceChildren(...found.map(({ line, column, severity, text }) => {
      // as the compiler writes it, with where in main.cpp
      const item = element("li", {}, `${line === null ? "" : `main.cpp:${line}:${column}: `}${severity}: ${text}`);
      // an error of a header's or the linker's has no line in main.cpp
      Object.assign(item.dataset, { severity, ...(line !== null && { line, column }) });
      return item;
    }));
    diagnostics.parentElement.hidden = found.length === 0;
    editor.mark(found);
  }

  // The program that runs from now on, and its listing: a changed one, or
  // the page's own again.
  function use(program, table, listing, code) {
    document.querySelector(".listing").replaceWith(listing);
    parts.use(program);
    controls.use(table, code);
    if (program) root.dataset.program = "changed";
    else delete root.dataset.program;
    // The source section says which program runs above.
    const intro = source.querySelector('[data-text="sourceIntro"], [data-text="changedIntro"]');
    intro.dataset.text = program ? "changedIntro" : "sourceIntro";
    intro.textContent = translate(intro.dataset.text);
  }

  const own = () => {
    use(null, ownTable, ownListing, null);
    parts.run();
  };

  let compiling = null;
  // Compile and run: the editor's text compiled, and the changed program
  // run, to the pause and with the breakpoints asked, where a link asks.
  async function compileAndRun(asked = null) {
    const text = editor.text();
    if (typeof WebAssembly.Suspending !== "function") {
      say("noJspi");
      return;
    }
    const mine = (compiling = Symbol("compile"));
    parts.current()?.drop();
    setState("compiling");
    say("compiling");
    progress.hidden = false;
    progress.removeAttribute("value");
    let result;
    try {
      result = await (await compiler).compile(text);
    } catch (error) {
      if (mine !== compiling) return;
      progress.hidden = true;
      own();
      say("compilerBroken", { message: error.message });
      return;
    }
    if (mine !== compiling) return; // another compile was asked for meanwhile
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
    texts.program ??= new TextDecoder().decode(await unpack(entries.get("program-worker.js")));
    const program = workerProgram(texts.program, wasm, table, { slave, root, drawn });
    const start = program.start.bind(program);
    // How a trap is told: the status, with the line where main was.
    program.start = async (run) => {
      const status = await start(run);
      if (run.told) {
        const [name, values = {}] = run.told;
        const trap = TRAPS[name] ?? name;
        run.told = [trap, values, values.line ? { name: "trapWhere", values: { line: values.line } } : null];
      }
      return status;
    };
    const listing = element("div");
    listing.innerHTML = sourceListing(text);
    use(program, table ?? { steps: [], variables: [] }, listing.firstElementChild, await encodeCode(text));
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

  compileButton.addEventListener("click", () => compileAndRun());
  restoreButton.addEventListener("click", () => {
    editor.replace(original);
    held(original);
    tell([]);
    compiling = null;
    if (root.dataset.program === "changed" || root.dataset.state === "compile-failed" ||
        root.dataset.state === "compiling") own();
    editor.focus();
  });

  return {
    // The editor in place of the listing, with the focus.
    open() {
      area.hidden = false;
      source.open = true;
      source.classList.add("editing");
      document.getElementById("edit").closest("p").hidden = true;
      editor.focus();
      say("editorReady");
    },
    // A link's program (read by step-controls.js): in the editor, compiled
    // and run as the link asks.
    async openCode(address, text) {
      this.open();
      if (editor.text() !== text) editor.replace(text);
      held(text, false);
      await compileAndRun(address);
    },
  };
}
