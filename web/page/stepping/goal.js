// Where a run on its way stops.  goal: null, at the next pause; a number,
// at the pause of that number (a link's); "breaks", at the next pause at a
// line with a breakpoint (Continue's); { depth }, at the next pause in a
// call that deep or less (Step over's), and { depth, out: true }, less
// (Step out's), or at a breakpoint on the way.  count: the pauses recorded
// with pause; breakpoints: a Set of lines.
export function stops(goal, pause, count, breakpoints) {
  if (goal === null) return true;
  if (goal === "breaks") return breakpoints.has(pause.line);
  if (typeof goal === "object") {
    const depth = pause.depth ?? 1;
    return breakpoints.has(pause.line) || (goal.out ? depth < goal.depth : depth <= goal.depth);
  }
  return count >= goal;
}

// The index of the first recorded pause after index `after` at a line
// with a breakpoint, or -1.
export const nextBreak = (pauses, after, breakpoints) =>
  pauses.findIndex((pause, n) => n > after && breakpoints.has(pause.line));
