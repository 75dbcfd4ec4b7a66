// Breakpoints: a toggle by each line of the listing that has a pause (a
// line that the module's table of main's statements names), which Continue
// runs to.  They belong to the page, not to a run: they hold across runs,
// Run again and the language switch.
export const breakpoints = new Set(); // lines

// The toggles, in a column of their own beside the listing's numbers (which
// are drawn for the eye alone): a button with aria-pressed for each line
// in lines, an empty cell for the others.  label(line) names a toggle;
// changed() is called after each press.
export function installToggles(listing, lines, label, changed) {
  const count = listing.querySelector("#code").children.length;
  const column = document.createElement("div");
  column.className = "breakpoints";
  for (let line = 1; line <= count; line += 1) {
    if (!lines.has(line)) {
      column.append(document.createElement("span"));
      continue;
    }
    const toggle = document.createElement("button");
    toggle.type = "button";
    toggle.dataset.breakpoint = String(line);
    toggle.addEventListener("click", () => {
      if (breakpoints.has(line)) breakpoints.delete(line);
      else breakpoints.add(line);
      showToggles(column, label);
      changed();
    });
    column.append(toggle);
  }
  listing.querySelector(".breakpoints")?.remove();
  listing.prepend(column);
  showToggles(column, label);
  return () => showToggles(column, label);
}

function showToggles(column, label) {
  for (const toggle of column.querySelectorAll("[data-breakpoint]")) {
    const line = Number(toggle.dataset.breakpoint);
    toggle.setAttribute("aria-pressed", String(breakpoints.has(line)));
    toggle.setAttribute("aria-label", label(line));
  }
}
