// A pause's view beside the listing: the line that runs next, marked in
// the listing; main's variables, as the pause has them; and what std::cout
// holds then.
import { reasonText } from "./table/csv.js";

// The highlighted listing's line that runs next, marked, and scrolled into
// the middle of the listing's own box (the page itself does not move).
// While a line is marked, the listing stands beside main's variables in
// view (#stepping), right under the terminal's buttons; with null, it goes
// back into the source section.
let home = null; // where the listing stands in the source section
export function markLine(line) {
  const code = document.getElementById("code");
  if (!code) return;
  const listing = code.closest(".listing");
  if (line !== null && !home) {
    home = document.createComment("the listing, while stepping");
    listing.replaceWith(home);
    document.querySelector("#stepping .pair").prepend(listing);
  } else if (line === null && home) {
    home.replaceWith(listing);
    home = null;
  }
  for (const marked of document.querySelectorAll('#code [aria-current="step"], .listing .numbers .current')) {
    marked.removeAttribute("aria-current");
    marked.classList.remove("current");
  }
  const box = listing;
  box.classList.toggle("stepping", line !== null);
  if (line === null) return;
  const element = code.children[line - 1];
  element.setAttribute("aria-current", "step");
  box.querySelector(".numbers").children[line - 1]?.classList.add("current");
  const top = element.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
  box.scrollTop = top - (box.clientHeight - element.offsetHeight) / 2; // in the middle of the box
}

// The table of main's variables, as a pause has them: each value, or why
// there is none (for a type the page does not read, with the type's name),
// and a mark on those that changed since the pause before; label(name) is
// the page's text of that name.  (In a program with functions of its own,
// the call paused in: trace/calls.js names it.)
export function showVariables(table, pause, label) {
  fillVariables(table.tBodies[0], pause.variables, pause.changes, label);
}

// The rows of body: one a variable, with its value (data-value) or reason.
export function fillVariables(body, variables, changes, label) {
  if (body.rows.length !== variables.length ||
      variables.some(({ name }, n) => body.rows[n].dataset.variable !== name)) {
    body.replaceChildren(...variables.map(({ name }) => {
      const row = document.createElement("tr");
      row.dataset.variable = name;
      const header = document.createElement("th");
      header.scope = "row";
      header.append(Object.assign(document.createElement("code"), { textContent: name }));
      row.append(header, document.createElement("td"));
      return row;
    }));
  }
  variables.forEach((variable, n) => {
    const row = body.rows[n];
    const cell = row.cells[1];
    if ("value" in variable) {
      row.dataset.value = String(variable.value);
      cell.replaceChildren(String(variable.value));
      if (variable.refers) cell.append(" ", Object.assign(document.createElement("span"), { className: "refers",
                                                                                          textContent: `(→ ${variable.refers})` }));
    } else {
      row.removeAttribute("data-value");
      const reason = Object.assign(document.createElement("span"), { className: "reason" });
      reason.dataset.text = reasonText(variable.reason);
      reason.textContent = label(reason.dataset.text);
      // a type it does not read: the type's name, then why
      const type = Object.assign(document.createElement("code"), { textContent: variable.type });
      cell.replaceChildren(...(variable.reason === "type" ? [type, " "] : []), reason);
    }
    if (changes.includes(variable.name)) {
      const mark = Object.assign(document.createElement("span"), { className: "changed", textContent: label("changed") });
      mark.dataset.text = "changed";
      cell.append(" ", mark);
      row.dataset.changed = "";
    } else {
      row.removeAttribute("data-changed");
    }
  });
}

// What std::cout holds at a pause, in the box #held stands in: each space
// shown as ␣ and each line end as ↵, or "(nothing)"; marked where it
// changed since the pause before, with a note on why the text waits while
// it holds any.  label(name) is the page's text of that name.
const SHOWN = { " ": "\u2423", "\n": "\u21b5\n", "\t": "\u2192" };
export function showHeld(held, pause, label) {
  const box = held.closest("figure");
  box.hidden = pause.held === null;
  if (pause.held === null) return;
  held.dataset.held = pause.held;
  if (pause.held) {
    held.replaceChildren(pause.held.replace(/[ \n\t]/g, (c) => SHOWN[c]));
  } else {
    const nothing = Object.assign(document.createElement("span"), { className: "reason" });
    nothing.dataset.text = "nothingHeld";
    nothing.textContent = label("nothingHeld");
    held.replaceChildren(nothing);
  }
  const mark = box.querySelector(".changed");
  mark.hidden = !pause.heldChanged;
  box.toggleAttribute("data-changed", pause.heldChanged);
  box.querySelector(".note").hidden = !pause.held;
}
