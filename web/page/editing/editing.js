// Editing the program in the page: the side file's script, which the page
// runs once the learner asks to edit (edit-loader.js).  It wires the parts
// together: the editor (editor.js), with the learner's text kept as it is
// typed (kept.js); Compile and run (compile-and-run.js), with what the
// compiler says listed (diagnostics.js); Restore the original; the swap of
// the program the page runs, and its listing; and a link that a changed
// program writes, asked about first (terminal/links.js).  While a changed
// program is what the page runs, <html> has data-program="changed".
import { openEditor } from "./editor.js";
import { keepText } from "./kept.js";
import { diagnosticsList } from "./diagnostics.js";
import { compiling } from "./compile-and-run.js";
import { askBeforeLinks } from "../terminal/links.js";
import { EDITING_TEXTS } from "./editing-texts.js";
import { installCalls } from "../trace/calls.js";
import { ChangedSession } from "./changed-session.js";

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
#editing .diagnostics ul { padding-left: 1.2rem; }
#editing .diagnostics .at { display: block; font-family: monospace; white-space: pre-wrap; text-align: start; }
#editing .diagnostics button.at { min-height: 24px; padding: 0.25rem 0; border: 0; background: none;
  color: inherit; font-size: 0.95rem; text-decoration: underline; cursor: pointer; }
#editing .diagnostics .explain { margin: 0.25rem 0 0.75rem; }
#editing .diagnostics [data-severity="error"] > .at { color: var(--error, #b00020); }
@media (prefers-color-scheme: dark) { #editing .diagnostics [data-severity="error"] > .at { color: #ff8a80; } }
`;

// parts: the page's, as edit-loader.js has them, with entries, the side
// file's files.  Gives open(), and openCode(address, text) for a link's
// program.
export function install(parts) {
  document.head.append(element("style", { textContent: STYLE }));
  const { root, say, translate, addTexts, onLanguage, controls, entries, term } = parts;
  addTexts(EDITING_TEXTS);
  controls.extend(installCalls); // a changed program's own functions, stepped into
  askBeforeLinks(term, translate);
  const source = document.getElementById("source");
  const area = document.getElementById("editing");
  const original = document.getElementById("code").textContent; // the file, byte for byte
  const ownListing = document.querySelector(".listing");
  const ownTable = JSON.parse(document.getElementById("steps").textContent);

  const compileButton = labelled("button", "compile", translate, { type: "button", id: "compile" });
  const restoreButton = labelled("button", "restore", translate, { type: "button", id: "restore" });
  const holder = element("div", { id: "editor" });
  const kept = keepText(original, document.getElementById("save"));
  const editor = openEditor(holder, { text: kept.text, label: translate("editorLabel"), onChange: kept.hold });
  kept.hold(editor.text());
  const diagnostics = diagnosticsList(labelled("h3", "diagnostics", translate, { id: "diagnostics-heading" }),
                                      { translate, goTo: editor.goTo });
  area.replaceChildren(holder, element("p", { className: "tools" }, compileButton, " ", restoreButton), diagnostics.box);
  onLanguage(() => {
    holder.querySelector("[contenteditable]")?.setAttribute("aria-label", translate("editorLabel"));
    diagnostics.relabel();
  });
  // listed under the editor and marked in it
  const tell = (found) => {
    diagnostics.show(found);
    editor.mark(found);
  };

  // The program that runs from now on, and its listing: a changed one, or
  // the page's own again.
  function use(program, table, listing, code) {
    document.querySelector(".listing").replaceWith(listing);
    parts.use(program);
    controls.use(table, code, program ? ChangedSession : undefined);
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
  const { compileAndRun, stop, forget } = compiling({ editor, tell, swap: { use, own }, entries, parts });

  compileButton.addEventListener("click", () => compileAndRun());
  // Stop, while it compiles, stops the compile.
  parts.buttons.stop.addEventListener("click", () => {
    if (root.dataset.state === "compiling") stop();
  });
  restoreButton.addEventListener("click", () => {
    editor.replace(original);
    kept.hold(original);
    tell([]);
    forget();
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
    // A link's program (read by edit-loader.js): in the editor, compiled
    // and run as the link asks.
    async openCode(address, text) {
      this.open();
      if (editor.text() !== text) editor.replace(text);
      kept.hold(text, false);
      await compileAndRun(address);
    },
  };
}
