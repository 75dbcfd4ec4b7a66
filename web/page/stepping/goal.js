// Where a run on its way stops.  goal: null, at the next pause; a number,
// at the pause of that number (a link's); "breaks", at the next pause at a
// line with a breakpoint (Continue's).  count: the pauses recorded with
// pause; breakpoints: a Set of lines.
export function stops(goal, pause, count, breakpoints) {
  if (goal === null) return true;
  if (goal === "breaks") return breakpoints.has(pause.line);
  return count >= goal;
}

// The index of the first recorded pause after index `after` at a line
// with a breakpoint, or -1.
export const nextBreak = (pauses, after, breakpoints) =>
  pauses.findIndex((pause, n) => n > after && breakpoints.has(pause.line));
