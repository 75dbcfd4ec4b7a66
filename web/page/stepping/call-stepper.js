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
import { formatted } from "./values.js";

export class CallStepper extends Stepper {
  constructor(table) {
    super(table);
    // each step's function: the one whose code holds its address
    this.of = table.steps.map(([, address]) =>
      1 + (table.functions ?? []).findIndex(({ low, high }) => address >= low && address < high));
    this.stack = []; // the calls, main's first
    this.returned = null; // since the last pause: { f, value }
    this.scratch = new DataView(new ArrayBuffer(8));
  }

  // deret.enter: function F (of the table's functions) is called, its
  // frame base given.  Calls before main's first step (the program's
  // set-up) are not followed.
  enter(f, frame) {
    if (this.stack.length) this.stack.push(this.call(f + 1, frame));
  }

  // deret.leave: the innermost call returns value (undefined for none),
  // which goes on to its caller.
  leave(value) {
    if (this.stack.length < 2) return value;
    this.returned = { f: this.stack.pop().f, value };
    return value;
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
      const { f, value } = this.returned;
      const shown = this.returnedValue(f, value);
      pause.returned = { function: this.functions[f].name, ...(shown === null ? {} : { value: shown }) };
      this.returned = null;
    }
    return pause;
  }

  // What function f gave back, as gdb prints it, or null.
  returnedValue(f, value) {
    const type = this.functions[f].returns;
    if (value === undefined || !type?.encoding || type.size > 8) return null;
    const scratch = this.scratch;
    if (typeof value === "bigint") scratch.setBigInt64(0, value, true);
    else if (type.encoding === "float" && type.size === 4) scratch.setFloat32(0, value, true);
    else if (type.encoding === "float") scratch.setFloat64(0, value, true);
    else scratch.setInt32(0, value, true);
    return formatted(scratch, 0, type);
  }
}
