// Keeping a row in sight inside the table's own box, under its headers;
// the page itself does not move.  The box is drawn only while in sight
// (content-visibility), and the row brought into it only then: a link to
// a late pause lays out its hundred rows only once they can be seen.
export function keepInBox(table) {
  const box = table.parentElement; // the box that scrolls
  let inSight = false;
  let due = null; // the row to bring into sight, once the box is
  let queued = false; // whether it is to be brought once this task's writes are done

  function reveal(row) {
    due = null;
    const shown = box.getBoundingClientRect();
    const at = row.getBoundingClientRect();
    const top = shown.top + table.tHead.offsetHeight;
    if (at.top < top) box.scrollTop -= top - at.top;
    else if (at.bottom > shown.bottom) box.scrollTop += at.bottom - shown.bottom;
  }
  new IntersectionObserver((entries) => {
    inSight = entries.at(-1).isIntersecting;
    if (inSight && due) reveal(due);
  }).observe(box);

  return {
    reveal,
    // Brought into sight once the rest of the pause's view is written too,
    // still before its frame: a layout read now would lay the page out
    // twice, and one in the next frame would show the row out of sight
    // for a frame.
    soon(row) {
      due = row;
      if (!inSight || queued) return;
      queued = true;
      queueMicrotask(() => {
        queued = false;
        if (due) reveal(due);
      });
    },
  };
}
