// The floor that the page is measured against: the same terminal, styles and
// fonts, writing the program's six lines itself, with no WebAssembly.
import { Terminal } from "@xterm/xterm";
import { FitAddon } from "@xterm/addon-fit";

const root = document.documentElement;
const narrow = window.matchMedia("(max-width: 480px)").matches;
const term = new Terminal({ screenReaderMode: true, fontSize: narrow ? 11 : 15, rows: 10 });
const fit = new FitAddon();
term.loadAddon(fit);
term.open(document.getElementById("terminal"));
const size = fit.proposeDimensions();
if (size && size.cols > 0) term.resize(Math.min(size.cols, 80), term.rows);
root.dataset.state = "running";
term.write(
  "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \r\n" +
    "---------------------------------------------------\r\n" +
    "Dengan Loop while\r\n" +
    "0 1 3 6 10 15 21 28 36 45 \r\n" +
    "Dengan Loop for\r\n" +
    "0 1 3 6 10 15 21 28 36 45 ",
  () => requestAnimationFrame(() => { root.dataset.state = "reading"; }),
);
