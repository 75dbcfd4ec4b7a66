// The later part's script: stepping's controls (trace/controls.js) and
// "Edit the program" (editing/edit-loader.js), which come into the page
// with the later part, once the program first waits, or at once for an
// address that asks for a pause; page.js runs it then.  It is a bundle of
// its own, so it shares nothing with the page's script but what install
// is handed, and it sets window.deretStepping.
import { install as installStepping } from "./trace/controls.js";
import { installEditing } from "./editing/edit-loader.js";

// parts: the page's (page.js hands them over).  Gives what Step does,
// step(), and open(address), what an address asks for (address.js): a
// changed program's code goes to editing, the rest to stepping.
export function install(parts) {
  const controls = installStepping(parts);
  const editing = installEditing({ ...parts, controls });
  return {
    step: () => controls.step(),
    open(address) {
      if (address.code !== null && address.code !== undefined) editing.openCode(address);
      else controls.open(address);
    },
  };
}
