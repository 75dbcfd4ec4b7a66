// Stepping's controls: Step, Back and Continue, the view of main's
// variables and of what std::cout holds beside the listing, and how a
// pause is shown: while a run that steps is paused, <html> has data-line
// and data-pause too (and data-recorded at a recorded pause).  This script is
// not in the page's first one: it comes in with the later part
// (later.html), once the program first waits, and page.js runs it then.
// It is a bundle of its own, so it shares nothing with the page's script
// but what install is handed, and it sets window.deretStepping.
import { Session, markLine, showHeld, showVariables } from "./stepping.js";
import { STEPPING_TEXTS } from "./stepping-texts.js";

// Takes the page's parts it works with, and gives back what Step does:
// step(), on from a pause, or a new run that steps.
export function install({ root, buttons, term, write, drawn, say, translate, addTexts, setState, onState, current, run }) {
  addTexts(STEPPING_TEXTS);
  const view = document.getElementById("stepping"); // the listing and the variables
  document.querySelector(".controls").after(view);
  const variables = document.getElementById("variables");
  const held = document.getElementById("held");
  const table = JSON.parse(document.getElementById("steps").textContent); // the build's steps.json
  // The note on what std::cout holds points to the source's own comment on
  // it, where the source has one.
  const see = view.querySelector(".held .see");
  see.hidden = !table.comment;
  if (table.comment) see.querySelector(".comment-line").textContent = `${table.comment}.`;

  // While a run steps, the listing stands beside main's variables, with the
  // line that runs next marked; otherwise it is back in the source section.
  onState((state, fields) => {
    const session = current()?.session;
    const on = Boolean(session && !session.continuing) && ["paused", "reading", "running"].includes(state);
    view.hidden = !on;
    if (!on || "runs" in fields) markLine(null);
  });

  // A pause of the run that steps, shown once the terminal has drawn what
  // was written before it: the line marked, the variables, the status; a
  // step pressed before then does nothing.
  function paused(pause) {
    const session = current().session;
    const number = session.at + 1;
    const recorded = !session.live;
    session.ready = false;
    drawn().then(() => {
      if (current()?.session !== session || session.continuing) return;
      markLine(pause.line);
      showVariables(variables, pause, translate);
      showHeld(held, pause, translate);
      setState("paused", { line: pause.line, pause: number, ...(recorded ? { recorded: "" } : {}) });
      const changes = pause.changes.map((name) =>
        `${name} = ${pause.variables.find((variable) => variable.name === name).value}`).join(", ");
      say((recorded ? "recorded" : "paused") + (changes ? "Changed" : ""),
          { line: pause.line, pause: number, pauses: session.pauses.length, changes });
      buttons.back.disabled = number === 1;
      if (![buttons.step, buttons.back, buttons.continue].includes(document.activeElement) || buttons.back.disabled) {
        buttons.step.focus();
      }
      session.ready = true;
    });
  }

  buttons.back.addEventListener("click", () => current()?.session?.backward());
  buttons.continue.addEventListener("click", () => {
    if (!current()?.session?.proceed()) return;
    say(null);
    setState("running");
    term.focus();
  });

  return {
    // Step: on from a pause; or, while the program waits or once it has
    // ended, a new run that steps.  A press while the module is on its way
    // to its next pause does nothing.
    step() {
      const session = current()?.session;
      if (session && !session.continuing) {
        if (root.dataset.state === "paused") session.forward();
        return;
      }
      run(new Session(table, { write, reset: () => term.reset() }, paused));
    },
  };
}
