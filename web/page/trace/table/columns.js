// The trace table's columns: after the pause's and the line's (and the
// function's, in a program with functions of its own), one for each
// variable of each function, in set widths, so that a new row never
// changes a column's width; then what the program wrote and what
// std::cout holds.  Where the window is narrower than the table's least
// width, its box scrolls sideways, and a hint above the box says so.

// The columns of a program's table of steps: { functions (whether it has
// a function but main), longest (its functions' longest name), variables: [{ name (its header: main's own name,
// another function's function::name), function, index (among that
// function's variables) }] }.
export function columnsOf(program) {
  const functions = [{ name: "main", variables: program.variables }, ...(program.functions ?? [])];
  return {
    functions: functions.length > 1,
    longest: Math.max(...functions.map(({ name }) => name.length)),
    variables: functions.flatMap(({ name: function_, variables }) => variables.map(({ name }, index) =>
      ({ name: function_ === "main" ? name : `${function_}::${name}`, function: function_, index }))),
  };
}

// The columns of layout (columnsOf()), in place of those before (a changed
// program has other variables); gives what takes the hint's listener away
// again.  label(name): the page's text of that name.
export function setColumns(table, layout, label) {
  const names = layout.variables.map(({ name }) => name);
  for (const header of table.tHead.querySelectorAll("th.variable, th.function")) header.remove();
  if (layout.functions) {
    const header = Object.assign(document.createElement("th"), { scope: "col", className: "function" });
    header.dataset.text = "function";
    header.textContent = label("function");
    header.style.width = `${(Math.max(layout.longest, 8) * 0.62 + 2.5).toFixed(2)}em`; // and a few steps' indent
    table.tHead.querySelector('[data-text="line"]').after(header);
  }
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
  const least = 24 + names.length * 4.3 + (layout.functions ? 8 : 0);
  table.style.setProperty("--least", `${least}rem`);
  // (with the page's padding and the box's border)
  const sideways = table.parentElement.previousElementSibling;
  const narrow = matchMedia(`(max-width: calc(${least + 1}rem + 2px))`);
  const hint = () => { sideways.hidden = !narrow.matches; };
  narrow.addEventListener("change", hint);
  hint();
  return () => narrow.removeEventListener("change", hint);
}
