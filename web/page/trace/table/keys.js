// The trace table's rows at hand: a row, clicked or given Enter (or
// Space), shows its pause; the arrow keys move the focus between rows,
// keeping the one focused in its box.  show(index): shows the recorded
// pause at index; reveal(row): brings row into sight in the box; rowAt(index):
// the row of the pause at index, brought in where it is not (or null).
export function installKeys(body, show, reveal, rowAt) {
  const activate = (row) => row?.dataset.pause && show(Number(row.dataset.pause) - 1);
  const focus = (row) => {
    for (const other of body.querySelectorAll('tr[tabindex="0"]')) other.tabIndex = -1;
    row.tabIndex = 0;
    row.focus({ preventScroll: true });
    reveal(row);
  };
  body.addEventListener("click", (event) => activate(event.target.closest("tr")));
  body.addEventListener("keydown", (event) => {
    const row = event.target.closest("tr");
    if (!row || event.target !== row) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      activate(row);
    } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      const next = rowAt(Number(row.dataset.pause) - 1 + (event.key === "ArrowUp" ? -1 : 1));
      if (next) focus(next);
    }
  });
}
