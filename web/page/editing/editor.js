// The editor in which a learner changes the program: CodeMirror with line
// numbers, C++'s colours, undo, matching brackets and the compiler's
// diagnostics on their lines.  Tab is left to the browser, so the keyboard
// moves on past the editor; Ctrl+] and Ctrl+[ indent and outdent.
import { Annotation, EditorState } from "@codemirror/state";
import { EditorView, keymap, lineNumbers } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, isolateHistory } from "@codemirror/commands";
import { bracketMatching, HighlightStyle, indentOnInput, syntaxHighlighting } from "@codemirror/language";
import { cpp } from "@codemirror/lang-cpp";
import { lintGutter, lintKeymap, setDiagnostics } from "@codemirror/lint";
import { tags } from "@lezer/highlight";
import { StyleModule } from "style-mod";

// The colours of the page's own listing, in the light and the dark: each
// against its background at least 4.5:1.
const LIGHT = {
  "--deret-back": "#f6f8fa", "--deret-text": "#1f2328", "--deret-numbers": "#57606a",
  "--deret-comment": "#57606a", "--deret-keyword": "#b31d28", "--deret-meta": "#953800",
  "--deret-string": "#0a3069", "--deret-number": "#0550ae", "--deret-type": "#6639ba",
  "--deret-focus": "#0969da", "--deret-line": "#8c959f", "--deret-error": "#cf222e",
};
const DARK = {
  "--deret-back": "#161b22", "--deret-text": "#e6edf3", "--deret-numbers": "#8b949e",
  "--deret-comment": "#8b949e", "--deret-keyword": "#ff7b72", "--deret-meta": "#ffa657",
  "--deret-string": "#a5d6ff", "--deret-number": "#79c0ff", "--deret-type": "#d2a8ff",
  "--deret-focus": "#58a6ff", "--deret-line": "#6e7681", "--deret-error": "#ff7b72",
};

// The colours as custom properties of the editor, which follow the
// browser's scheme (an editor theme is either light or dark, at its start).
const schemes = new StyleModule({
  ".deret-editor": { ...LIGHT, colorScheme: "light" }, // the scroll bars' colours too
  "@media (prefers-color-scheme: dark)": { ".deret-editor": { ...DARK, colorScheme: "dark" } },
});

const theme = EditorView.theme({
  "&": {
    backgroundColor: "var(--deret-back)", color: "var(--deret-text)",
    border: "1px solid var(--deret-line)", borderRadius: "4px",
    fontSize: "1rem", // a phone zooms into text smaller than this when it is focused
    maxWidth: "100%",
  },
  "&.cm-focused": { outline: "3px solid var(--deret-focus)", outlineOffset: "1px" },
  ".cm-scroller": { fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace', lineHeight: "1.45", overflow: "auto",
                   scrollbarColor: "var(--deret-numbers) var(--deret-back)" },
  ".cm-content": { caretColor: "var(--deret-text)" },
  "&.cm-focused .cm-cursor": { borderLeftColor: "var(--deret-text)" },
  ".cm-gutters": {
    backgroundColor: "var(--deret-back)", color: "var(--deret-numbers)",
    borderRight: "1px solid var(--deret-line)",
  },
  // Matching brackets boxed, so that the text keeps its colour on its background.
  "&.cm-focused .cm-matchingBracket": { backgroundColor: "transparent", outline: "1px solid var(--deret-text)" },
  "&.cm-focused .cm-nonmatchingBracket": { backgroundColor: "transparent", outline: "2px solid var(--deret-error)" },
});

const colours = HighlightStyle.define([
  { tag: tags.comment, color: "var(--deret-comment)", fontStyle: "italic" },
  { tag: tags.keyword, color: "var(--deret-keyword)" },
  { tag: [tags.processingInstruction, tags.macroName], color: "var(--deret-meta)" },
  { tag: [tags.string, tags.character], color: "var(--deret-string)" },
  { tag: [tags.number, tags.bool, tags.null], color: "var(--deret-number)" },
  { tag: [tags.typeName, tags.namespace, tags.function(tags.definition(tags.variableName))], color: "var(--deret-type)" },
]);

// What replace() does, which is the caller's, not the learner's.
const replacing = Annotation.define();

// An editor in parent holding text, its content named label for those who
// hear the page; onChange(text) after each change the learner makes
// (typing, pasting, undoing), none after replace().
export function openEditor(parent, { text = "", label, onChange = () => {} }) {
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(),
        history(),
        indentOnInput(),
        bracketMatching(),
        cpp(),
        syntaxHighlighting(colours),
        lintGutter(),
        keymap.of([...defaultKeymap, ...historyKeymap, ...lintKeymap]),
        theme,
        EditorView.styleModule.of(schemes),
        EditorView.editorAttributes.of({ class: "deret-editor" }),
        // tabindex: what axe-core needs to see that the scrolled region is
        // reached by the keyboard (the content is, being editable)
        EditorView.contentAttributes.of({ "aria-label": label, tabindex: "0" }),
        EditorView.updateListener.of((update) => {
          if (!update.docChanged) return;
          if (update.transactions.some((tr) => tr.docChanged && !tr.annotation(replacing))) {
            onChange(update.state.doc.toString());
          }
        }),
      ],
    }),
  });
  return {
    text: () => view.state.doc.toString(),
    // The whole text at once, one step for Undo, never joined to typing
    // just before or after it.
    replace(next) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: next },
        annotations: [replacing.of(true), isolateHistory.of("full")],
      });
    },
    // diagnostics: [{line, column, severity, text}], lines counted from 1
    // and columns in bytes of UTF-8 from 1, as the compiler counts them.
    mark(diagnostics) {
      view.dispatch(setDiagnostics(view.state, diagnostics.map((each) => place(view.state.doc, each))));
    },
    // The cursor at line and column (counted as mark counts them), in
    // sight, with the focus.
    goTo(line, column) {
      const { from } = place(view.state.doc, { line, column });
      view.dispatch({ selection: { anchor: from }, scrollIntoView: true });
      view.focus();
    },
    focus: () => view.focus(),
    destroy: () => view.destroy(),
  };
}

// A diagnostic's range in doc: from its column to the end of the word that
// starts there (or the one character there), kept to its line, and that line
// kept to the text (the text may have changed since it was compiled).
function place(doc, { line, column, severity, text }) {
  const where = doc.line(Math.min(Math.max(1, Math.trunc(line) || 1), doc.lines));
  const bytes = new TextEncoder().encode(where.text);
  const offset = new TextDecoder().decode(bytes.subarray(0, Math.max(0, (Math.trunc(column) || 1) - 1))).length;
  const at = Math.min(offset, where.text.length);
  const word = /^[\w]+/.exec(where.text.slice(at))?.[0].length ?? 1;
  const from = where.from + at;
  return { from, to: Math.min(where.to, from + word), severity: severity === "warning" ? "warning" : "error", message: text };
}
