// A row of the trace table: a pause's number, its line, each of main's
// variables (a value, or why there is none), what the program wrote since
// the pause before, and what std::cout holds.  A value that changed since
// the row before is marked with "*"; a missing one shows a short mark for
// its reason (the legend says which), and says the reason to a screen
// reader.  Each cell keeps to one line; a cell's whole text shows on hover
// (title) where it may be cut.
import { reasonText } from "./csv.js";

// The program's text as a cell shows it: each line end marked with ↵.
const marked = (text) => text.replaceAll("\n", "\u21b5");

// "*" for the eye, and the word for a screen reader.
function markChanged(cell, label) {
  cell.dataset.changed = "";
  const mark = Object.assign(document.createElement("span"), { className: "mark", textContent: "*" });
  mark.setAttribute("aria-hidden", "true");
  const word = Object.assign(document.createElement("span"), { className: "unseen", textContent: label("changed") });
  word.dataset.text = "changed";
  cell.append(mark, " ", word);
}

// The row of pause, the number-th; label(name): the page's text of that
// name; layout: the table's columns (columns.js): in a program with
// functions, the function (indented by its call's depth), and the cells of
// the variables of the call paused in, the others empty.
export function pauseRow(pause, number, label, layout) {
  const row = document.createElement("tr");
  row.dataset.pause = String(number);
  row.dataset.line = String(pause.line);
  row.tabIndex = -1;
  const header = Object.assign(document.createElement("th"), { scope: "row", textContent: String(number) });
  const line = Object.assign(document.createElement("td"), { textContent: String(pause.line) });
  row.append(header, line);
  const paused = pause.function ?? "main";
  if (layout.functions) {
    const depth = pause.depth ?? 1;
    Object.assign(row.dataset, { function: paused, depth: String(depth) });
    const cell = Object.assign(document.createElement("td"), { className: "function", textContent: paused, title: paused });
    cell.style.paddingLeft = `${(depth - 1) * 0.75 + 0.4}em`;
    row.append(cell);
  }
  for (const column of layout.variables) {
    const variable = column.function === paused ? pause.variables[column.index] : null;
    const cell = document.createElement("td");
    row.append(cell);
    if (!variable) continue;
    cell.dataset.name = variable.name;
    if ("value" in variable) {
      cell.dataset.value = String(variable.value);
      cell.append(String(variable.value));
      if (cell.dataset.value.length > 5) cell.title = cell.dataset.value;
    } else {
      // the mark drawn by the style sheet (data-reason), the reason's words
      // unseen; for a type the page does not read, the type's name in its place
      cell.dataset.reason = variable.reason;
      if (variable.reason === "type") {
        cell.append(variable.type, " ");
        cell.title = variable.type;
      }
      const reason = Object.assign(document.createElement("span"), { className: "reason unseen" });
      reason.dataset.text = reasonText(variable.reason);
      reason.textContent = label(reason.dataset.text);
      cell.append(reason);
    }
    if (pause.changes.includes(variable.name)) markChanged(cell, label);
  }
  const written = document.createElement("td");
  written.dataset.written = pause.written;
  if (pause.written) written.title = written.textContent = marked(pause.written);
  const held = document.createElement("td");
  if (pause.held !== null) {
    held.dataset.held = pause.held;
    if (pause.held) held.title = held.textContent = marked(pause.held);
    if (pause.heldChanged && pause.held) {
      // the text cut short of the mark, which stays in sight
      const text = Object.assign(document.createElement("span"), { className: "text" });
      text.append(...held.childNodes);
      held.append(text);
    }
    if (pause.heldChanged) markChanged(held, label);
  }
  row.append(written, held);
  return row;
}
