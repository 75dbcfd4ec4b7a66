// Stepping into every function of main.cpp as a debugger's "step" does:
// the module calls deret.step(K, frame) at each statement of each
// (step-calls.js put the calls there), deret.enter(F, frame) where a
// function's body begins and deret.leave (with what it gives back) as it
// returns, all but main's; the table says where in each function's frame
// its parameters and variables live.  A changed program's Worker runs it
// (and web/tools/wasi-run.mjs, for the tests).
//
// A step pauses at the next call whose line is not the one its call (the
// innermost) last paused at: into a function called, and back in the
// caller once the line it called from has finished.  A pause holds the
// call stack, the call running first, each call with its line and its
// variables (stepper.js reads them).  A parameter has its value from its
// call's first pause; a local once its declaration has run in that call.
// The first pause after a function returned says which it was and what
// it gave back.
import { Stepper } from "./stepper.js";
import { formatted, holdsPointers, placesOf, refersTo } from "./values.js";

// Where a call's variable lives: in its frame, or, for an object passed by
// value, at the address its frame or its parameter's local holds
// (undefined where not told).
function addressOf(call, { offset, local, deref }, view) {
  if (local !== undefined) return call.locals?.[local];
  return deref ? view.getUint32(call.frame + offset, true) : call.frame + offset;
}

export class CallStepper extends Stepper {
  constructor(table) {
    super(table);
    // each step's function: the one whose code holds its address
    this.of = table.steps.map(([, address]) =>
      1 + (table.functions ?? []).findIndex(({ low, high }) => address >= low && address < high));
    this.stack = []; // the calls, main's first
    this.returned = null; // since the last pause: { f, value }
    this.scratch = new DataView(new ArrayBuffer(8));
    // whether any value of the program's functions can point anywhere: if
    // none can, no pause needs to name places
    this.pointing = this.functions.some(({ variables, returns }) =>
      (returns && holdsPointers(returns)) || variables.some(({ type }) => holdsPointers(type)));
  }

  // deret.enter: function F (of the table's functions) is called, its
  // frame base given.  Calls before main's first step (the program's
  // set-up) are not followed.
  enter(f, frame) {
    if (this.stack.length) this.stack.push(this.call(f + 1, frame));
  }

  // deret.parameter: the call just entered has value in its n-th local.
  parameter(n, value) {
    const call = this.stack.at(-1);
    if (this.stack.length > 1) (call.locals ??= [])[n] = value >>> 0;
  }

  // deret.leave: the innermost call returns value (undefined for none),
  // which goes on to its caller; with at, it gives back the object there
  // (deret.leave_at).  What it gave back is read now: a temporary object
  // may be gone by the next pause.
  leave(value, at = undefined) {
    if (this.stack.length < 2) return value;
    const { f } = this.stack.pop();
    this.returned = { f, shown: this.returnedValue(f, value, at) };
    return value;
  }

  // A variable of call that has a value, as Stepper reads one, wherever it
  // lives, a pointer named by what it points at and a reference with what
  // it refers to.
  read(call, variable, view) {
    const { name, type } = variable;
    const address = addressOf(call, variable, view);
    const value = address === undefined ? null : formatted(view, address, type, this.places);
    if (value === null) return { name, reason: "type", type: type.name };
    return type.reference ? { name, value, refers: refersTo(view, address, type, this.places) } : { name, value };
  }

  // The places that pointers are named by (values.js), for the pause being
  // made: every call's variables that have a value, the call running
  // first, and the heap (where the module tells where it starts).
  placesAt(view, { heap }) {
    if (!this.pointing) return;
    const regions = [];
    for (let n = this.stack.length - 1; n >= 0; n -= 1) {
      const call = this.stack[n];
      this.functions[call.f].variables.forEach((variable, index) => {
        const address = addressOf(call, variable, view);
        if (call.declared.get(index) === "run" && address !== undefined) {
          regions.push({ name: variable.name, address, type: variable.type });
        }
      });
    }
    this.places = placesOf(regions, view, { heap });
  }

  callOf(k, frame) {
    const f = this.of[k];
    if (!this.stack.length) {
      if (f !== 0) return null; // before main
      this.stack.push(this.main);
    }
    // (a call left without its leave, as a longjmp would: the stack back
    // to the call this step is in)
    if (this.stack.at(-1).f !== f) {
      const at = this.stack.findLastIndex((call) => call.f === f);
      if (at >= 0) this.stack.length = at + 1;
      else this.stack.push(this.call(f, frame));
    }
    const call = this.stack.at(-1);
    call.frame = frame;
    return call;
  }

  // The pause as Stepper makes it, with the function it is in, its call's
  // depth (1 in main) and the call stack, frames, the call running first
  // ({ function, line, variables }, the same object as at the pause before
  // where nothing in it changed), and returned ({ function, value }), the
  // first pause after a return.
  pause(k, frame, module) {
    const pause = super.pause(k, frame, module);
    if (!pause) return null;
    const view = new DataView(module.memory.buffer);
    const frames = this.stack.map((call, n) => {
      const variables = n === this.stack.length - 1 ? pause.variables : this.variablesOf(call, view);
      const last = call.frameShown;
      call.frameShown = last?.variables === variables && last.line === call.line ? last
        : { function: this.functions[call.f].name, line: call.line, variables };
      return call.frameShown;
    }).reverse();
    Object.assign(pause, { function: frames[0].function, depth: frames.length, frames });
    if (this.returned) {
      const { f, shown } = this.returned;
      pause.returned = { function: this.functions[f].name, ...(shown === null ? {} : { value: shown }) };
      this.returned = null;
    }
    this.module = module;
    return pause;
  }

  // What function f gave back, as gdb prints it (value, or the object at
  // address at in the module's memory), or null.
  returnedValue(f, value, at) {
    const type = this.functions[f].returns;
    if (type && at !== undefined && this.module) {
      return formatted(new DataView(this.module.memory.buffer), at >>> 0, type, this.places);
    }
    if (value === undefined || !type?.encoding || type.size > 8) return null;
    const scratch = this.scratch;
    if (typeof value === "bigint") scratch.setBigInt64(0, value, true);
    else if (type.encoding === "float" && type.size === 4) scratch.setFloat32(0, value, true);
    else if (type.encoding === "float") scratch.setFloat64(0, value, true);
    else scratch.setInt32(0, value, true);
    return formatted(scratch, 0, type);
  }
}

// The module's imports of deret for the calls (all but deret.step), handed
// to current(), the CallStepper of the run (null where it does not step);
// a leave gives back the value it is handed, for the function's return.
export function callHooks(current) {
  const leave = (value) => (current() ? current().leave(value) : value);
  return {
    enter: (f, frame) => current()?.enter(f, frame), parameter: (n, value) => current()?.parameter(n, value),
    leave: () => leave(undefined), leave_at: (at) => current()?.leave(undefined, at),
    leave_i32: leave, leave_i64: leave, leave_f32: leave, leave_f64: leave,
  };
}
