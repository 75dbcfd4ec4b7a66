// The floor that the page is measured against: the same terminal, styles and
// fonts, writing the program's six lines itself, with no WebAssembly.
import { openTerminal } from "./terminal.js";

const root = document.documentElement;
const term = openTerminal(document.getElementById("terminal"));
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
