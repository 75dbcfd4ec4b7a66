// The terminal that the page and the floor page both show: xterm.js with its
// DOM renderer and screen reader mode, as wide as its box allows up to 80
// columns, with a smaller font on a phone so that no line of deret wraps.
import { Terminal } from "@xterm/xterm";
import { FitAddon } from "@xterm/addon-fit";

export function openTerminal(box) {
  const narrow = window.matchMedia("(max-width: 480px)").matches;
  const term = new Terminal({
    screenReaderMode: true,
    fontSize: narrow ? 11 : 15,
    rows: 10,
    cursorBlink: true,
    scrollback: 100,
  });
  const fit = new FitAddon();
  term.loadAddon(fit);
  term.open(box);
  const fitColumns = () => {
    const size = fit.proposeDimensions();
    if (size && size.cols > 0) term.resize(Math.min(size.cols, 80), term.rows);
  };
  fitColumns();
  window.addEventListener("resize", fitColumns);
  return term;
}
