// The timeline: a slider over the recorded pauses of a run, which shows
// the pause it is moved to, as a row of the trace table does.  Its keys
// are the browser's own: an arrow moves one pause, Home and End go to the
// first and the last.  It says "Pause K of N".
export class Timeline {
  // input: the <input type="range">; its label; label(name, values): the
  // page's texts; show(index): shows the recorded pause at index, false
  // where it cannot now.
  constructor(input, caption, label, show) {
    Object.assign(this, { input, caption, label, at: 0, count: 1 });
    input.addEventListener("input", () => {
      if (!show(Number(input.value) - 1)) this.set(this.at, this.count); // the module is on its way
    });
  }

  set(at, count) {
    Object.assign(this, { at, count });
    this.input.max = String(count);
    this.input.value = String(at + 1);
    this.relabel();
  }

  relabel() {
    const said = this.label("pauseOf", { pause: this.at + 1, pauses: this.count });
    this.caption.textContent = said;
    this.input.setAttribute("aria-valuetext", said);
  }
}
