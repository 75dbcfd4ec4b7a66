// The page's first script: it opens the terminal, before the module and the
// page's script, where the floor page opens its own.  Opening xterm.js's
// terminal is the one long piece of work before the program can write; done
// here, it comes before the page's first frame, which then shows the
// terminal, as the floor's does, rather than in a long task just after a
// frame with the page's heading alone.  The page's script takes the
// terminal from window.deretTerminal.
import { openTerminal } from "./terminal.js";

window.deretTerminal = openTerminal(document.getElementById("terminal"));
