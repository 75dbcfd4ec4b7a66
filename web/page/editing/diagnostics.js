// What the compiler said, listed under the editor: an <li> in
// #diagnostics for each error and warning, as the compiler writes it, with
// where in main.cpp (data-line, data-column; an error of a header's or the
// linker's has none), and data-severity.  The list is hidden while empty.

// heading: the list's heading.  Gives the box to put under the editor, and
// show(found), for what a compile found.
export function diagnosticsList(heading) {
  const list = Object.assign(document.createElement("ul"), { id: "diagnostics" });
  list.setAttribute("aria-labelledby", heading.id);
  const box = Object.assign(document.createElement("div"), { className: "diagnostics", hidden: true });
  box.append(heading, list);
  function show(found) {
    list.replaceChildren(...found.map(({ line, column, severity, text }) => {
      const item = document.createElement("li");
      item.textContent = `${line === null ? "" : `main.cpp:${line}:${column}: `}${severity}: ${text}`;
      Object.assign(item.dataset, { severity, ...(line !== null && { line, column }) });
      return item;
    }));
    box.hidden = found.length === 0;
  }
  return { box, show };
}
