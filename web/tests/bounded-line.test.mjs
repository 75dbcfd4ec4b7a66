// The bound on a typed line, against xterm-pty's own line discipline, with a
// stand-in for the terminal: what the program can read, what is echoed, and
// which signals come through.
//
//     node --test bounded-line.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { openpty } from "xterm-pty";
import { boundedMaster } from "../page/terminal/bounded-line.js";

// A pty behind the bound, and a terminal that records what it is given to show.
function setup() {
  const { master, slave } = openpty();
  const listeners = [];
  let shown = "";
  const term = {
    write(data, done) {
      shown += Buffer.from(data).toString("latin1");
      done?.();
    },
    onData: (listener) => listeners.push(listener),
    onBinary: () => {},
    onResize: () => {},
  };
  boundedMaster(master).activate(term);
  const signals = [];
  slave.onSignal((signal) => signals.push(signal));
  return {
    type: (keys) => listeners.forEach((listener) => listener(keys)),
    read: () => Buffer.from(slave.read()).toString("latin1"),
    shown: () => shown,
    signals,
  };
}

const x = (n) => "x".repeat(n);
const BS = "\x7f", CTRL_C = "\x03", CTRL_D = "\x04", CTRL_U = "\x15", CTRL_V = "\x16", CTRL_W = "\x17";

test("a line keeps at most 4095 bytes, and what it drops is not echoed", () => {
  for (const [what, keys, line] of [
    ["4094 characters", x(4094) + "\r", x(4094) + "\n"],
    ["4095 characters", x(4095) + "\r", x(4095) + "\n"],
    ["4096 characters", x(4096) + "\r", x(4095) + "\n"],
    ["a million characters", x(1_000_000) + "\r", x(4095) + "\n"],
    // é takes two bytes: it does not fit in the last one, a later x does
    ["a character too wide for the last byte", x(4094) + "\u00e9x\r", x(4095) + "\n"],
    ["a character that fits", x(4093) + "\u00e9x\r", x(4093) + "\u00c3\u00a9" + "\n"],
    ["each line of a paste alone", x(5000) + "\r" + "ab\r", x(4095) + "\n" + "ab\n"],
    ["Backspace on a full line", x(4100) + BS + "y\r", x(4094) + "y\n"],
    ["Ctrl+W on a full line", "ab " + x(4100) + CTRL_W + "cd\r", "ab cd\n"],
    ["Ctrl+U on a full line", x(4100) + CTRL_U + "ab\r", "ab\n"],
    ["Ctrl+D on a full line", x(4100) + CTRL_D, x(4095)],
    ["a literal Enter after Ctrl+V", x(4095) + CTRL_V + "\r", x(4095) + "\n"],
  ]) {
    const pty = setup();
    pty.type(keys);
    assert.equal(pty.read(), line, what);
    const echoed = pty.shown().replace(/[^x]/g, "").length;
    assert.ok(echoed <= 4095, `${what}: ${echoed} characters echoed`);
  }
});

test("Ctrl+C always interrupts, even on a full line after Ctrl+V", () => {
  for (const [what, keys, signals] of [
    ["on a full line", x(5000) + CTRL_C, ["SIGINT"]],
    // the Ctrl+C after Ctrl+V is kept literally, and dropped: the next one counts
    ["after Ctrl+V", x(5000) + CTRL_V + CTRL_C + CTRL_C, ["SIGINT"]],
    ["after Ctrl+V, one key at a time", [x(5000), CTRL_V, CTRL_C, CTRL_C], ["SIGINT"]],
  ]) {
    const pty = setup();
    for (const key of [keys].flat()) pty.type(key);
    assert.deepEqual(pty.signals, signals, what);
    assert.equal(pty.read(), "", `${what}: the interrupted line is dropped`);
  }
});
