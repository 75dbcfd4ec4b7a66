// Recording a pause: what it changed since the pause before (the
// variables whose values differ, and whether what std::cout holds does),
// what the program wrote since then, and how far the terminal had been
// written by then (drawnTo, in bytes), so that it can be shown again as
// it was.

// What the program writes between two pauses, as text: bytes of
// standard output or error, decoded as they come.
export function written() {
  let text = "";
  const decoder = new TextDecoder();
  return {
    add(bytes) {
      text += decoder.decode(bytes, { stream: true });
    },
    // The text since the last take.
    take() {
      const taken = text + decoder.decode();
      text = "";
      return taken;
    },
  };
}

// pause, as the Stepper made it, recorded after last (or first, with
// none).
export function record(pause, last, written, drawnTo) {
  // (the Stepper tells what changed in the call paused in since its pause before)
  const before = last?.variables ?? [];
  pause.changes ??= pause.variables.filter((variable, n) =>
    "value" in variable && before[n]?.value !== variable.value).map(({ name }) => name);
  pause.heldChanged = pause.held !== (last ? last.held : "");
  pause.written = written;
  pause.drawnTo = drawnTo;
  return pause;
}
