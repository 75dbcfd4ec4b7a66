// Stepping through main as a debugger's "next" does, from the module
// itself: the module calls deret.step(K, frame) at each statement of main
// (step-calls.js put the calls there), and the build's table, read from
// the module's DWARF, gives each call's line and address, where in main's
// frame each of its variables lives and of which type it is; and where in
// stdout's FILE the C library's buffer for standard output starts and ends
// (held.js).  (call-stepper.js steps into a program's own functions too.)
//
// A step pauses at the next call whose line is not the one it last paused
// at, and reads main's variables from the module's memory there, each
// written as gdb prints it (values.js).  A variable has a value once its
// declaration has run: the run has paused at its line within its scope and
// moved on, or come past it.  Outside its scope (an address outside its
// block), it has none.  A pause also holds what std::cout has taken and
// not yet written there.
import { heldText } from "./held.js";
import { formatted } from "./values.js";

// The state of a variable's declaration in a call.
const declaredNow = (was, line, declaredAt) => (was === "run" || (was === "at" ? line !== declaredAt : line > declaredAt)
  ? "run" : line === declaredAt ? "at" : "before");

export class Stepper {
  constructor(table) {
    this.table = table;
    this.functions = [{ name: "main", variables: table.variables, returns: null }, ...(table.functions ?? [])];
    this.main = this.call(0, null);
  }

  // A call of function f (0: main; n: the table's functions[n - 1]) whose
  // frame base is frame.
  call(f, frame) {
    return { f, frame, line: null, declared: new Map(), shown: null, changes: [] };
  }

  // The call that step K is in, with its frame base: main's.
  callOf(k, frame) {
    this.main.frame = frame;
    return this.main;
  }

  // The pause that call K makes, its call's frame base at hand, in the
  // module whose memory and stdout (the address it exports) are given: its
  // line, the variables of its call, each value as gdb prints it, or its
  // reason for having none ("declaration", "scope"; "type", with the
  // type's name, for a type it cannot read), the names of those that
  // changed since that call's pause before, and the bytes held for
  // standard output, as text (null where the module tells no stdout); null
  // where "next" goes on.
  pause(k, frame, module) {
    const [line, address] = this.table.steps[k];
    const call = this.callOf(k, frame);
    if (!call || line === call.line) return null;
    call.line = line;
    this.functions[call.f].variables.forEach(({ line: declaredAt, scope, parameter }, n) => {
      if (address < scope[0] || address >= scope[1]) call.declared.set(n, "scope");
      else if (parameter) call.declared.set(n, "run");
      else call.declared.set(n, declaredNow(call.declared.get(n), line, declaredAt));
    });
    const view = new DataView(module.memory.buffer);
    this.placesAt(view, module);
    const variables = this.variablesOf(call, view);
    const held = module.stdout === undefined ? null : heldText(module.memory, module.stdout, this.table.stdout);
    return { line, variables, held, changes: call.changes };
  }

  // What the pause's pointers are named by: nothing in main alone, whose
  // variables are of the types the page's own program has (call-stepper.js
  // names them).
  placesAt() {}

  // A variable of call that has a value, as gdb prints it: { name, value },
  // or { name, reason: "type", type } for a type it cannot read.
  read(call, { name, offset, type }, view) {
    const value = formatted(view, call.frame + offset, type);
    return value === null ? { name, reason: "type", type: type.name } : { name, value };
  }

  // A call's variables at its last pause: each value as gdb prints it, or
  // its reason for having none; the array of the pause before where none
  // changed.
  variablesOf(call, view) {
    const read = this.functions[call.f].variables.map((variable, n) => {
      const state = call.declared.get(n);
      if (state !== "run") return { name: variable.name, reason: state === "scope" ? "scope" : "declaration" };
      return this.read(call, variable, view);
    });
    const before = call.shown;
    if (before && read.every((variable, n) => variable.value === before[n].value && variable.reason === before[n].reason &&
                                              variable.refers === before[n].refers)) {
      call.changes = [];
      return before;
    }
    call.changes = read.filter((variable, n) => "value" in variable && before?.[n]?.value !== variable.value)
      .map(({ name }) => name);
    call.shown = read;
    return read;
  }
}
