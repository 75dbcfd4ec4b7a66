// A line being typed is kept at the size a Linux terminal keeps: in
// canonical mode at most MAX_LINE bytes of it.  What comes beyond is dropped
// and not echoed, as Linux's line discipline does; the keys that end or edit
// a line (Enter, Ctrl+D, Ctrl+C, Backspace, Ctrl+U, ...) always get through.
//
// xterm-pty keeps the line unbounded and hands it on at its end with one
// push(...line), which runs out of stack for a paste of some 100,000
// characters; this layer stands between the terminal and that line
// discipline.  It reads the discipline's own state, the line held so far and
// whether the next key is to be taken literally (Ctrl+V), which xterm-pty
// 0.12.0 keeps in its fields toUpperBuf, keyActions, vlnext and termios.
export const MAX_LINE = 4095;

// The bytes a code point takes in UTF-8, as the line discipline encodes it.
const utf8Length = (code) => (code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4);

// Drops the line typed so far and not yet ended, as a new run of the
// program must not read what was typed for the one before it.
export function dropLine(master) {
  master.ldisc.clearToUpper();
  master.ldisc.vlnext = false;
}

// The master side of the pty, as an addon for the terminal, with every key
// going through the bound on its way to the line discipline.
export function boundedMaster(master) {
  const ldisc = master.ldisc;
  const held = () => ldisc.toUpperBuf.length;

  const bound = (data, deliver) => {
    if (!ldisc.termios.ICANON_P) return deliver(data);
    let kept = ""; // keys not yet delivered, each of them kept in the line
    let used = held();
    for (const char of data) {
      const code = char.codePointAt(0);
      // Typed after Ctrl+V, a key is kept literally; only the first of the
      // keys not yet delivered can be, as any key uses up the Ctrl+V.
      const literal = !kept && ldisc.vlnext;
      // A key the discipline acts on (ends, erases, signals) rather than
      // keeps; a line end always ends the line, even typed literally.
      if (code === 10 || code === 13 || (!literal && code < 256 && ldisc.keyActions[code] !== "normal")) {
        deliver(kept + char);
        kept = "";
        used = held(); // the line as the discipline has made it
      } else if (used + utf8Length(code) <= MAX_LINE) {
        kept += char;
        used += utf8Length(code);
      } else if (literal) {
        ldisc.vlnext = false; // dropped, the key still uses up the Ctrl+V
      }
    }
    if (kept) deliver(kept);
  };

  return {
    activate(term) {
      master.activate({
        write: (data, done) => term.write(data, done),
        onData: (listener) => term.onData((data) => bound(data, listener)),
        onBinary: (listener) => term.onBinary((data) => bound(data, listener)),
        onResize: (listener) => term.onResize(listener),
      });
    },
    dispose() {
      master.dispose();
    },
  };
}
