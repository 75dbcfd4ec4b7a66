// What the parts of the page share: its elements, and the run of the
// program under way.  Each part takes them from here; none of them imports
// page.js, which wires the parts together.
export const root = document.documentElement;
export const status = document.getElementById("status");
export const buttons = Object.fromEntries(["enter", "again", "step", "back", "continue", "stop"]
  .map((id) => [id, document.getElementById(id)]));
// The run of the program (run.js), while it runs; its session, while a run
// that steps goes on (stepping/session.js).
export const page = { current: null };
