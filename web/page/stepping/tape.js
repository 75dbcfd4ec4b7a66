// The terminal's tape of a stepping run: every write to the terminal in
// the run, kept, so that the terminal can be drawn again as it was at any
// pause.  terminal: { write(data, done), reset(), pending() }, the
// terminal's own, with pending() the bytes on their way to it and not yet
// handed to it.
export function tape(terminal) {
  const output = []; // what the terminal has been written in this run
  const kept = {
    bytes: 0, // and how many bytes that is
    // A write, kept; handed on to the terminal where live (the last pause
    // is the one shown), else only done.
    write(data, done, live) {
      output.push(data);
      kept.bytes += data.length;
      if (live) terminal.write(data, done);
      else done?.();
    },
    // How far the terminal has been written, what is on its way included.
    end: () => kept.bytes + terminal.pending(),
    // The terminal as it was when it had been written `to` bytes.
    redraw(to) {
      terminal.reset();
      let left = to;
      for (const data of output) {
        if (left <= 0) break;
        terminal.write(data.length <= left ? data : data.subarray(0, left));
        left -= data.length;
      }
    },
  };
  return kept;
}
