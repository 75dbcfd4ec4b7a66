// What the compiler said, listed under the editor: an <li> in
// #diagnostics for each error and warning, as the compiler writes it, with
// where in main.cpp (data-line, data-column; an error of a header's or the
// linker's has none), and data-severity; under it, what the message means
// in the page's language, for the errors a first course meets most
// (explain.js).  A message with a place in main.cpp is a button, which
// takes the editor there.  The list is hidden while empty.
import { explanation } from "./explain.js";

// heading: the list's heading; translate: the page's texts; goTo(line,
// column): the editor's.  Gives the box to put under the editor, show(found)
// for what a compile found, and relabel(), for another language.
export function diagnosticsList(heading, { translate, goTo }) {
  const list = Object.assign(document.createElement("ul"), { id: "diagnostics" });
  list.setAttribute("aria-labelledby", heading.id);
  const box = Object.assign(document.createElement("div"), { className: "diagnostics", hidden: true });
  box.append(heading, list);
  let shown = [];
  function item({ line, column, severity, text }) {
    const at = document.createElement(line === null ? "span" : "button");
    at.className = "at";
    at.textContent = `${line === null ? "" : `main.cpp:${line}:${column}: `}${severity}: ${text}`;
    if (line !== null) {
      at.type = "button";
      at.title = translate("goToLine", { line, column });
      at.addEventListener("click", () => goTo(line, column));
    }
    const made = document.createElement("li");
    made.append(at);
    const meaning = explanation(text);
    if (meaning) made.append(Object.assign(document.createElement("p"), {
      className: "explain", textContent: translate(meaning.name, meaning.values),
    }));
    Object.assign(made.dataset, { severity, ...(line !== null && { line, column }) });
    return made;
  }
  function show(found) {
    shown = found;
    list.replaceChildren(...found.map(item));
    box.hidden = found.length === 0;
  }
  return { box, show, relabel: () => show(shown) };
}
