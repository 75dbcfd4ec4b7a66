// Stepping's controls: Step, Back and Continue, and how a pause is shown:
// the listing with the line that runs next, main's variables, what
// std::cout holds, the trace table of every recorded pause, the timeline,
// the breakpoints, and the address, which follows the pause shown (a link
// to it: address.js).  While a run that steps is paused, <html> has
// data-line and data-pause too (and data-recorded at a recorded pause).
// It comes in with the later part's script (step-and-edit.js), which
// hands it the page's parts.
//
// install stands on top and wires the parts below it together, handing
// each what it uses: the run's session (through current), the trace table,
// the timeline, and the link (linkTo), which keeps the number of the pause
// shown for the address.
import { Session } from "../stepping/session.js";
import { fillVariables, markLine, showHeld, showVariables } from "./pause-view.js";
import { STEPPING_TEXTS } from "./stepping-texts.js";
import { breakpoints, installToggles } from "./breakpoints.js";
import { TraceTable } from "./table/trace-table.js";
import { Timeline } from "./timeline.js";
import { fragment, showAddress } from "../shell/address.js";

// Takes the page's parts it works with (root, buttons, term, master, write,
// drawn, say, translate, addTexts, setState, onState, onLanguage, current,
// run: page.js hands them over), and gives back what Step does, step(), on from
// a pause, or a new run that steps; and open(asked), what an address asks
// for (address.js): breakpoints, and a run that steps to a pause.
export function install(parts) {
  const { root, buttons, term, master, write, say, translate, addTexts, onState, onLanguage, current, run } = parts;
  addTexts(STEPPING_TEXTS);
  let table = JSON.parse(document.getElementById("steps").textContent); // the build's steps.json
  let Kind = Session; // of the runs that step: a changed program's is its own
  const view = placeView();
  noteComment(view, table);
  const session = () => current()?.session ?? null;
  // The session whose pauses the view shows: the latest run's, while it
  // steps and, once it has ended, until the next run starts (null for a
  // run that does not step).
  let latest = null;
  const record = () => latest;
  const showRecorded = (index) => Boolean(latest?.show(index));
  const trace = new TraceTable(document.getElementById("trace"), table, translate, showRecorded);
  const timeline = new Timeline(document.getElementById("timeline"), document.getElementById("timeline-label"),
                                translate, showRecorded);
  const link = linkTo(table, translate);
  onLanguage(() => {
    link.relabel();
    timeline.relabel();
  });
  let extra = null; // what a feature added to the view of a pause (extend)
  const showPause = pauseShower(trace, timeline, link, translate, () => extra);
  const presses = pressesKept(record);
  onState((state, fields) => {
    if ("runs" in fields) latest = session(); // a new run
    if (state !== "paused" && state !== "running") presses.clear(); // the run waits, or has ended
    if (state === "exited" && !("pause" in fields) && latest?.pauses.length) {
      // The run has ended: its record stays, at its last pause.
      latest.end();
      showPause(latest, latest.pauses.at(latest.at));
      Object.assign(root.dataset, { ...where(latest.pauses.at(latest.at)), pause: latest.at + 1, recorded: "" });
    }
    if (state === "exited" && latest?.over) {
      buttons.back.hidden = false;
      buttons.back.disabled = latest.at === 0;
    }
  });
  showWhileStepping(view, onState, record, link);

  const keeps = [buttons.step, buttons.back, buttons.continue, ...view.querySelectorAll(".trace .tools > *")];
  const paused = showPaused(parts, record, showPause, link,
                            (active) => keeps.includes(active) || trace.body.contains(active), presses);
  const waited = showWaited(say, session, showPause, link);
  // Bytes on their way to the terminal that xterm-pty's master still holds.
  // It hands the terminal one chunk at a time, the next only once xterm.js
  // has parsed the one before: of what the program writes between two
  // pauses, the first write goes to the terminal at once and the rest waits
  // there until the terminal draws.  (xterm-pty 0.12.0 keeps them in
  // fromLdiscToLowerBuffer.)
  const pending = () => master.fromLdiscToLowerBuffer?.length ?? 0;
  // The record full: its last pause shown, and the run going on.
  const filled = () => {
    const stepping = session();
    showPause(stepping, stepping.pauses.at(stepping.at));
    parts.setState("running");
    say("recordFull", { pauses: stepping.pauses.length.toLocaleString(root.lang) });
  };
  const start = (goal = null) => {
    presses.clear();
    return run(new Kind(table, { write, pending, reset: () => term.reset() },
                           { shown: paused, waited, filled, breakpoints, goal }));
  };
  installBackAndContinue(parts, record, presses, showPause);
  installCopyLink(link, say);
  installSaveCsv(record, trace);

  const controls = {
    // The program that runs is another (a changed one, or the page's own
    // again): its table, and the kind of session, for the runs that step
    // from now on; its listing is in the page already.  Breakpoints on its
    // lines are kept.
    use(changed, code = null, kind = Session) {
      table = changed;
      Kind = kind;
      trace.columns(table);
      extra?.use(table);
      link.use(table, code);
      link.show(null);
      noteComment(view, table);
    },
    // A feature of stepping that comes in later (trace/calls.js, with
    // editing): feature(internals) gives { shown(pause), use(table) }.
    extend(feature) {
      extra = feature({ ...parts, record, presses, markLine, fillVariables, table: () => table });
    },
    // Step: on from a pause; or, while the program waits or once it has
    // ended, a new run that steps.  A press while the module is on its way
    // to its next pause is made once that pause is drawn.
    step() {
      const stepping = session();
      if (stepping && !stepping.continuing) {
        // (while running: on its way to its first pause, or to a breakpoint)
        if (["paused", "running"].includes(root.dataset.state)) presses.press(() => stepping.forward());
        return;
      }
      start();
    },
    // What an address asks for: its breakpoints, and a run that steps to
    // its pause, recording the pauses before it; what it asks for that is
    // none is told with that pause, or at once where it asks for no pause.
    open(address) {
      link.take(address);
      link.relabel();
      if (address.pause !== null) start(address.pause);
      else if (link.noted()) say(null, {}, link.takeNote());
    },
  };
  return controls;
}

// Stepping's view (the listing, the variables, the trace), put under the
// terminal's buttons.
function placeView() {
  const view = document.getElementById("stepping");
  document.querySelector(".controls").after(view);
  return view;
}

// The note on what std::cout holds points to the source's own comment on
// it, where the source has one.
function noteComment(view, table) {
  const see = view.querySelector(".held .see");
  see.hidden = !table.comment;
  if (table.comment) see.querySelector(".comment-line").textContent = `${table.comment}.`;
}

// The link: the address, which follows the pause shown, with the
// breakpoints, whose toggles it puts by the listing; and what an address
// asked for that is none, for the status to tell.
function linkTo(table, translate) {
  let lines = null; // those that have a pause
  let relabel = null;
  let note = null; // for the status, with the next pause or now
  let shownPause = null; // the number of the pause shown, for the address
  let code = null; // a changed program's, for the address
  const follow = () => showAddress(fragment(shownPause, breakpoints, code));
  // The lines of a program's table, with their toggles by its listing; and
  // a changed program's code (code-link.js), which the address then holds.
  const use = (program, changed = null) => {
    code = changed;
    lines = new Set(program.steps.map(([line]) => line));
    for (const line of breakpoints) if (!lines.has(line)) breakpoints.delete(line);
    relabel = installToggles(document.querySelector(".listing"), lines,
                             (line) => translate("breakpointAt", { line }), follow);
  };
  use(table);
  return {
    use,
    relabel: () => relabel(),
    // Breakpoints on the lines that have a pause: those that an address
    // asks for replace those set, and those on other lines are ignored, and
    // told with the rest of what it asked for that is none; or with from, a
    // note of where the program came from.
    take({ breaks, ignored, from = null }) {
      const unknown = breaks.filter((line) => !lines.has(line)).map((line) => `break=${line}`);
      if (breaks.length) breakpoints.clear();
      for (const line of breaks) if (lines.has(line)) breakpoints.add(line);
      const told = [...ignored, ...unknown];
      note = told.length ? { name: "linkIgnored", values: { parts: told.join(", ") } } : from;
    },
    noted: () => note !== null,
    takeNote() {
      const taken = note;
      note = null;
      return taken;
    },
    // The pause shown, by its number (null: none), and the one shown now.
    show(pause) {
      shownPause = pause;
      follow();
    },
    shown: () => shownPause,
    code: () => code,
  };
}

// A pause's view: the line marked, the variables, what std::cout holds,
// the trace table's rows and the timeline; and the address follows it.
function pauseShower(trace, timeline, link, translate, extra) {
  const variables = document.getElementById("variables");
  const held = document.getElementById("held");
  return (stepping, pause) => {
    markLine(pause.line);
    showVariables(variables, pause, translate);
    extra()?.shown(pause);
    showHeld(held, pause, translate);
    trace.sync(stepping);
    timeline.set(stepping.at, stepping.pauses.length);
    link.show(stepping.at + 1);
  };
}

// While a run steps (Continue's run on included), and once it has ended
// until the next run starts, the listing stands beside main's variables,
// with the line that runs next marked; otherwise it is back in the source
// section, and the address names no pause.
function showWhileStepping(view, onState, record, link) {
  onState((state, fields) => {
    const stepping = record();
    const on = Boolean(stepping) && (["paused", "reading", "running"].includes(state) ||
                                     (state === "exited" && stepping.over));
    view.hidden = !on;
    if (!on || "runs" in fields) markLine(null);
    if (!on) link.show(null);
  });
}

// Presses of Step, Back and Continue that come while the pause before is
// still on its way or being drawn: kept, in order, and made once it is
// drawn, so that quick taps each count.  A key held down adds only one:
// it steps as fast as the page draws, and stops when the key is let go.
function pressesKept(session) {
  let kept = [];
  let repeating = false; // the click to come is a held key's
  const controls = document.querySelector(".controls");
  controls.addEventListener("keydown", (event) => { repeating = event.repeat; }, true);
  controls.addEventListener("keyup", () => { repeating = false; }, true);
  return {
    press(action) {
      if (session()?.ready && !kept.length) action();
      else if (!(repeating && kept.length)) kept.push(action);
      repeating = false;
    },
    // The pause is drawn: the next press kept, if any.
    settled() {
      kept.shift()?.();
    },
    clear() {
      kept = [];
    },
  };
}

// A pause of the run that steps, shown once the terminal has drawn what
// was written before it, with the status; a step pressed before then is
// made after (presses).  The focus stays where the learner has it among the
// controls of stepping (keepsFocus(element)) or on a breakpoint's toggle,
// and is on Step otherwise.
function showPaused({ root, buttons, drawn, say, setState }, session, showPause, link, keepsFocus, presses) {
  return (pause) => {
    const stepping = session();
    const number = stepping.at + 1;
    const { over } = stepping; // a pause of a run that has ended: every one is recorded
    const recorded = !stepping.live || over;
    drawn().then(() => {
      if (session() !== stepping || (stepping.continuing && !over)) return;
      showPause(stepping, pause);
      const at = { ...where(pause), pause: number, ...(recorded ? { recorded: "" } : {}) };
      const status = root.dataset.exitStatus;
      if (over) setState("exited", { exitStatus: status, ...at });
      else setState("paused", at);
      const changes = pause.changes.map((name) =>
        `${name} = ${pause.variables.find((variable) => variable.name === name).value}`).join(", ");
      say((recorded ? "recorded" : "paused") + (changes ? "Changed" : ""),
          { line: pause.line, pause: number, pauses: stepping.pauses.length, changes },
          [returnedNote(pause), link.takeNote() ?? (over ? { name: "runEnded", values: { status } } : null)]);
      buttons.back.disabled = number === 1;
      const active = document.activeElement;
      const kept = keepsFocus(active) || active?.dataset.breakpoint;
      if (!kept || (active === buttons.back && buttons.back.disabled)) buttons.step.focus();
      stepping.settled();
      presses.settled();
    });
  };
}

// Where a pause is, for <html>: its line, the function it is in and how
// deep its call is (1 in main).
const where = (pause) => ({ line: pause.line, function: pause.function ?? "main", depth: pause.depth ?? 1 });

// What a function that has just returned gave back, for the status.
const returnedNote = ({ returned }) => returned && ("value" in returned
  ? { name: "returned", values: returned } : { name: "returnedVoid", values: returned });

// The program waits for a line after the last pause, which the view
// shows; where the address asked for a pause past it, the status says so.
function showWaited(say, session, showPause, link) {
  return (pause, past) => {
    const stepping = session();
    if (pause) showPause(stepping, pause);
    say(past === null ? "waitsForLine" : "pastWait",
        { line: pause?.line, pause: past, pauses: stepping.pauses.length }, link.takeNote());
  };
}

// Back: the recorded pause before.  Continue: to the next pause at a
// breakpoint, or, with none set, on without pausing (the focus then in the
// terminal).
function installBackAndContinue({ buttons, term, say, setState }, session, presses, showPause) {
  buttons.back.addEventListener("click", () => {
    const stepping = session();
    if (stepping) presses.press(() => stepping.backward());
  });
  buttons.continue.addEventListener("click", () => {
    const stepping = session();
    if (!stepping) return;
    presses.press(() => {
      const went = stepping.proceed();
      if (!went || went === "recorded") return;
      setState("running");
      say(stepping.continuing ? "runsToEnd" : "runsOn");
      if (!stepping.continuing) return;
      showPause(stepping, stepping.pauses.at(stepping.at)); // the last pause, where it goes on from
      term.focus();
    });
  });
}

// Copy link: the address of the pause shown, with the breakpoints, put on
// the clipboard, or told in the status where the browser refuses.
function installCopyLink(link, say) {
  document.getElementById("copy-link").addEventListener("click", async () => {
    const address = location.href.split("#")[0] + fragment(link.shown(), breakpoints, link.code());
    try {
      await navigator.clipboard.writeText(address);
      say("linkCopied", { pause: link.shown() });
    } catch {
      say("linkNotCopied", { link: address });
    }
  });
}

// Save as CSV: the link is given the table's rows as it is followed; or a
// changed program's session saves them itself (a long record's:
// editing/changed-session.js).
function installSaveCsv(session, trace) {
  document.getElementById("save-csv").addEventListener("click", (event) => {
    const stepping = session() ?? trace.session; // the run's, or the last one's once it has ended
    if (!stepping) {
      event.preventDefault();
      return;
    }
    if (stepping.saveCsv?.(event, (from, to) => trace.csv(stepping, from, to))) return;
    event.currentTarget.href = `data:text/csv;charset=utf-8,${encodeURIComponent(`\ufeff${trace.csv(stepping)}`)}`;
  });
}
