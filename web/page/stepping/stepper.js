// Stepping through main as a debugger's "next" does, from the module itself:
// the module calls deret.step(K, frame) at each statement of main
// (web/page/step-calls.js put the calls there), and the build's table, read
// from the module's DWARF, gives each call's line and address, where in
// main's frame each of its variables lives and of which type it is; and
// where in stdout's FILE the C library's buffer for standard output starts
// and ends (held.js).
//
// A step pauses at the next call whose line is not the one it started on,
// and reads main's variables from the module's memory there, each written
// as gdb prints it (values.js).  A variable has a value once its
// declaration has run: the run has paused at its line within its scope and
// moved on, or come past it.  Outside its scope (an address outside its
// block), it has none.  A pause also holds what std::cout has taken and
// not yet written there.
import { heldText } from "./held.js";
import { formatted } from "./values.js";

export class Stepper {
  constructor(table) {
    this.table = table;
    this.line = null; // of the last pause
    this.declared = new Map(table.variables.map((variable) => [variable.name, "before"]));
  }

  // The pause that call K makes, main's frame base at hand, in the module
  // whose memory and stdout (the address it exports) are given: its line,
  // each variable's value as gdb prints it, or its reason for having none
  // ("declaration", "scope"; "type", with the type's name, for a type it
  // cannot read), and the bytes held for standard output, as text (null
  // where the module tells no stdout); null where "next" goes on.
  pause(k, frame, { memory, stdout }) {
    const [line, address] = this.table.steps[k];
    if (line === this.line) return null;
    this.line = line;
    const view = new DataView(memory.buffer);
    const variables = this.table.variables.map(({ name, offset, line: declaredAt, scope, type }) => {
      if (address < scope[0] || address >= scope[1]) {
        this.declared.set(name, "before");
        return { name, reason: "scope" };
      }
      const was = this.declared.get(name);
      const now = was === "run" || (was === "at" ? line !== declaredAt : line > declaredAt) ? "run"
        : line === declaredAt ? "at" : "before";
      this.declared.set(name, now);
      if (now !== "run") return { name, reason: "declaration" };
      const value = formatted(view, frame + offset, type);
      return value === null ? { name, reason: "type", type: type.name } : { name, value };
    });
    const held = stdout === undefined ? null : heldText(memory, stdout, this.table.stdout);
    return { line, variables, held };
  }
}
