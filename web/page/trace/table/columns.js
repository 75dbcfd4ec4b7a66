// The trace table's columns: after the pause's and the line's, one for
// each of main's variables, in set widths, so that a new row never
// changes a column's width; then what the program wrote and what
// std::cout holds.  Where the window is narrower than the table's least
// width, its box scrolls sideways, and a hint above the box says so.

// The columns for names, in place of those before (a changed program has
// other variables); gives what takes the hint's listener away again.
export function setColumns(table, names) {
  for (const header of table.tHead.querySelectorAll("th.variable")) header.remove();
  const written = table.tHead.querySelector('[data-text="written"]');
  for (const name of names) {
    const header = document.createElement("th");
    header.scope = "col";
    header.className = "variable";
    // as wide as its name, or five digits and the mark of a change
    header.style.width = `${(Math.max(name.length, 6) * 0.62 + 1).toFixed(2)}em`;
    header.append(Object.assign(document.createElement("code"), { textContent: name }));
    written.before(header);
  }
  // The table's least width, in rem: the pause's, the line's and the
  // variables' columns, and some 8 rem for each of the program's text.
  const least = 24 + names.length * 4.3;
  table.style.setProperty("--least", `${least}rem`);
  // (with the page's padding and the box's border)
  const sideways = table.parentElement.previousElementSibling;
  const narrow = matchMedia(`(max-width: calc(${least + 1}rem + 2px))`);
  const hint = () => { sideways.hidden = !narrow.matches; };
  narrow.addEventListener("change", hint);
  hint();
  return () => narrow.removeEventListener("change", hint);
}
