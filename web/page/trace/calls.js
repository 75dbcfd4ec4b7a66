// What stepping shows of a program's own functions, which only a changed
// program has: it comes in with editing's script, which hands it to
// stepping's controls (controls.extend).  At a pause in a program with
// functions: the call stack (#frames, the call running now at the top,
// each call's function and line, a button that marks that line in the
// listing, and its variables); the variables table named for the call
// paused in; Step over and Step out beside Step (#step-over, #step-out),
// with F10 and Shift+F11.
import { CALLS_TEXTS } from "./calls-texts.js";

const STYLE = `
.frames h3 { font-size: 1rem; margin: 0 0 0.25rem; }
#frames { margin: 0 0 0.75rem; padding-left: 1.5rem; }
#frames li { margin-bottom: 0.35rem; }
#frames li[aria-current] > button { font-weight: bold; }
#frames table { border-collapse: collapse; font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: 0.9rem; }
#frames th, #frames td { text-align: left; padding: 0 0.75rem 0 0; }
#variables td, #frames td { overflow-wrap: anywhere; }
#stepping .keys { margin: 0 0 0.5rem; font-size: 0.85rem; color: #57606a; }
@media (pointer: coarse) { #stepping .keys { display: none; } }
`;

const labelled = (name, text, translate, fields = {}) => {
  const made = Object.assign(document.createElement(name), fields, { textContent: translate(text) });
  made.dataset.text = text;
  return made;
};

// internals: stepping's (controls.js's extend): the page's parts, with
// record() (the session shown), presses (kept presses), markLine,
// fillVariables and table() (the program's table of steps).
export function installCalls(internals) {
  const { addTexts, translate, buttons, onState, record, presses, markLine, fillVariables, table } = internals;
  addTexts(CALLS_TEXTS);
  document.head.append(Object.assign(document.createElement("style"), { textContent: STYLE }));
  const variables = document.getElementById("variables");
  const section = document.createElement("section");
  section.className = "frames";
  section.hidden = true;
  section.setAttribute("aria-labelledby", "frames-heading");
  const list = Object.assign(document.createElement("ol"), { id: "frames" });
  section.append(labelled("h3", "frames", translate, { id: "frames-heading" }), list);
  variables.before(section);
  const steps = ["stepOver", "stepOut"].map((text, n) => {
    const button = labelled("button", text, translate, { type: "button", id: n ? "step-out" : "step-over", hidden: true });
    button.addEventListener("click", () => {
      const stepping = record();
      if (stepping) presses.press(() => stepping.further(n === 1));
    });
    return button;
  });
  buttons.step.after(...steps);
  const keys = labelled("p", "stepKeys", translate, { className: "keys", hidden: true });
  document.getElementById("stepping").prepend(keys);
  const has = () => Boolean(table().functions?.length);
  const drawn = new WeakMap(); // each call's item: what it was drawn of
  onState((state) => {
    for (const button of steps) button.hidden = !(has() && state === "paused");
  });
  document.addEventListener("keydown", (event) => {
    const button = event.key === "F10" && !event.shiftKey ? steps[0] : event.key === "F11" && event.shiftKey ? steps[1] : null;
    if (!button || button.hidden) return;
    event.preventDefault();
    button.click();
  });
  return {
    use() {
      keys.hidden = !has();
    },
    shown(pause) {
      nameCall(variables.caption, pause, translate);
      const frames = pause.frames ?? [];
      section.hidden = frames.length < 2;
      // The outer calls that are as they were keep their items: a step 400
      // calls deep draws the call it is in, not all 400.  The one running
      // is drawn anew, with its changes marked.
      const keys = frames.map((frame) => JSON.stringify(frame));
      const items = [...list.children];
      let kept = 0;
      while (kept < keys.length - 1 && kept < items.length - 1 &&
             drawn.get(items[items.length - 1 - kept]) === keys[keys.length - 1 - kept]) kept += 1;
      for (const item of items.slice(0, items.length - kept)) item.remove();
      for (const item of list.children) item.removeAttribute("aria-current");
      list.prepend(...frames.slice(0, frames.length - kept).map((frame, n) => {
        const item = document.createElement("li");
        Object.assign(item.dataset, { function: frame.function, line: String(frame.line) });
        drawn.set(item, keys[n]);
        if (n === 0) item.setAttribute("aria-current", "true");
        const button = Object.assign(document.createElement("button"), { type: "button" });
        button.textContent = translate("frameAt", { function: frame.function, line: frame.line });
        button.addEventListener("click", () => {
          for (const other of list.children) other.removeAttribute("aria-current");
          item.setAttribute("aria-current", "true");
          markLine(frame.line);
        });
        const values = document.createElement("table");
        fillVariables(values.createTBody(), frame.variables, n === 0 ? pause.changes : [], translate);
        item.append(button, values);
        return item;
      }));
    },
  };
}

// The variables table's caption: "main's variables", or the variables of
// the function paused in.
function nameCall(caption, pause, translate) {
  const words = caption.firstElementChild;
  const other = (pause.function ?? "main") !== "main";
  if (words.dataset.text !== (other ? "variablesOf" : "variables")) {
    words.dataset.text = other ? "variablesOf" : "variables";
    words.textContent = translate(words.dataset.text);
  }
  caption.replaceChildren(words, ...(other ? [" ", Object.assign(document.createElement("code"),
                                                                { textContent: pause.function })] : []));
}
