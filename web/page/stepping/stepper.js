// Stepping through the program as a debugger's "step" does, from the
// module itself: the module calls deret.step(K, frame) at each statement
// of every function of main.cpp (step-calls.js put the calls there),
// deret.enter(F, frame) where a function's body begins and deret.leave
// (with what it gives back) as it returns, all but main's; and the build's
// table, read from the module's DWARF, gives each call's line and address,
// where in each function's frame its parameters and variables live and of
// which type they are; and where in stdout's FILE the C library's buffer
// for standard output starts and ends (held.js).
//
// A step pauses at the next call whose line is not the one its call (the
// innermost) last paused at: into a function called, back in the caller
// once the line it called from has finished.  A pause holds the call
// stack, innermost first, each call with its line and its variables read
// from the module's memory, each written as gdb prints it (values.js).  A
// parameter has its value from its call's first pause; a local once its
// declaration has run in that call: the call has paused at its line and
// moved on, or come past it.  Outside its scope (an address outside its
// block), it has none.  A pause also holds what std::cout has taken and
// not yet written there, and, the first after a function returned, which
// it was and what it gave back.
import { heldText } from "./held.js";
import { formatted } from "./values.js";

// The state of a variable's declaration in a call.
const declaredNow = (was, line, declaredAt) => (was === "run" || (was === "at" ? line !== declaredAt : line > declaredAt)
  ? "run" : line === declaredAt ? "at" : "before");

export class Stepper {
  constructor(table) {
    this.table = table;
    this.functions = [{ name: "main", variables: table.variables, returns: null }, ...(table.functions ?? [])];
    // each step's function: the one whose code holds its address
    this.of = table.steps.map(([, address]) =>
      1 + (table.functions ?? []).findIndex(({ low, high }) => address >= low && address < high));
    this.stack = []; // the calls: { f, frame, line, address, declared (Map), frame: (the last shown) }
    this.returned = null; // since the last pause
    this.scratch = new DataView(new ArrayBuffer(8));
  }

  // deret.enter: function F (of the table's functions) is called, its
  // frame base given.  Calls before main's first step (the program's
  // set-up) are not followed.
  enter(f, frame) {
    if (!this.stack.length) return;
    this.stack.push({ f: f + 1, frame, line: null, address: null, declared: new Map(), shown: null });
  }

  // deret.leave: the innermost call returns value (undefined for none).
  leave(value) {
    if (this.stack.length < 2) return value;
    const { f } = this.stack.pop();
    this.returned = { f, value };
    return value;
  }

  // The value a function gave back, as gdb prints it, or undefined.
  returnedValue(f, value, view) {
    const type = this.functions[f].returns;
    if (value === undefined || !type?.size || type.size > 8) return undefined;
    const scratch = this.scratch;
    if (typeof value === "bigint") scratch.setBigInt64(0, value, true);
    else if (type.encoding === "float" && type.size === 4) scratch.setFloat32(0, value, true);
    else if (type.encoding === "float") scratch.setFloat64(0, value, true);
    else scratch.setInt32(0, value, true);
    // (a pointer names what it points at in the module's own memory)
    const shown = type.encoding ? formatted(scratch, 0, type) : null;
    return shown ?? undefined;
  }

  // A call's variables at its last pause: each value as gdb prints it, or
  // its reason for having none; the array of the pause before where no
  // value changed.
  variablesOf(call, view) {
    const { variables } = this.functions[call.f];
    const read = variables.map(({ name, offset, type }, n) => {
      const state = call.declared.get(n);
      if (state !== "run") return { name, reason: state === "scope" ? "scope" : "declaration" };
      const value = formatted(view, call.frame + offset, type);
      return value === null ? { name, reason: "type", type: type.name } : { name, value };
    });
    const before = call.shown;
    const same = before && read.every((variable, n) => variable.value === before[n].value &&
                                                      variable.reason === before[n].reason);
    call.changes = same ? [] : read.filter((variable, n) => "value" in variable && before?.[n]?.value !== variable.value)
      .map(({ name }) => name);
    if (!same) call.shown = read;
    return call.shown;
  }

  // The pause that call K makes, its call's frame base at hand, in the
  // module whose memory and stdout (the address it exports) are given:
  // { line, function, depth, variables (the innermost call's), frames
  // (innermost first: { function, line, variables }), held (the bytes held
  // for standard output, as text; null where the module tells no stdout),
  // changes (the innermost call's variables that changed since its pause
  // before), returned ({ function, value }, after a return) }; null where
  // "step" goes on.
  pause(k, frame, { memory, stdout }) {
    const [line, address] = this.table.steps[k];
    const f = this.of[k];
    if (!this.stack.length) {
      if (f !== 0) return null; // before main
      this.stack.push({ f: 0, frame, line: null, address: null, declared: new Map(), shown: null });
    }
    // (a call left without its leave, as a longjmp would: the stack back
    // to the call this step is in)
    let top = this.stack.at(-1);
    if (top.f !== f) {
      const at = this.stack.findLastIndex((call) => call.f === f);
      if (at >= 0) this.stack.length = at + 1;
      else this.stack.push({ f, frame, line: null, address: null, declared: new Map(), shown: null });
      top = this.stack.at(-1);
    }
    top.frame = frame;
    if (line === top.line) return null;
    top.line = line;
    top.address = address;
    this.functions[f].variables.forEach(({ line: declaredAt, scope, parameter }, n) => {
      if (address < scope[0] || address >= scope[1]) top.declared.set(n, "scope");
      else if (parameter) top.declared.set(n, "run");
      else top.declared.set(n, declaredNow(top.declared.get(n), line, declaredAt));
    });
    const view = new DataView(memory.buffer);
    const frames = [];
    for (let n = this.stack.length - 1; n >= 0; n -= 1) {
      const call = this.stack[n];
      const variables = this.variablesOf(call, view);
      const last = call.frameShown;
      call.frameShown = last && last.variables === variables && last.line === call.line ? last
        : { function: this.functions[call.f].name, line: call.line, variables };
      frames.push(call.frameShown);
    }
    const held = stdout === undefined ? null : heldText(memory, stdout, this.table.stdout);
    const pause = { line, function: this.functions[f].name, depth: this.stack.length, variables: frames[0].variables,
                    frames, held, changes: top.changes };
    if (this.returned) {
      const { f: from, value } = this.returned;
      const shown = this.returnedValue(from, value, view);
      pause.returned = { function: this.functions[from].name, ...(shown === undefined ? {} : { value: shown }) };
      this.returned = null;
    }
    return pause;
  }
}
