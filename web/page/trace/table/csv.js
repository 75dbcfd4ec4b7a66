// The trace table's rows as CSV, for a spreadsheet: a pure function of a
// session's pauses, headed in the page's language, with every reason in
// full.
const REASONS = { scope: "outOfScope", declaration: "notDeclared", type: "notRead" };
export const reasonText = (reason) => REASONS[reason];

// A table as CSV (RFC 4180): a field in quotes where it holds a quote, a
// comma or a line end, with each quote doubled; each record ended by CRLF.
export function toCsv(records) {
  const field = (value) => {
    const text = String(value);
    return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
  };
  return records.map((record) => `${record.map(field).join(",")}\r\n`).join("");
}

// session's pauses as CSV; layout: the trace table's columns (columns.js),
// with Function and Depth after Line in a program with functions;
// label(name): the page's text of that name.  Or the rows of its pauses
// from index from to to alone, the header with the first.
export function sessionCsv(session, layout, label, from = 0, to = session.pauses.length) {
  const rows = from ? [] : [[label("pauseNumber"), label("line"),
    ...(layout.functions ? [label("function"), label("depth")] : []),
    ...layout.variables.map(({ name }) => name), label("written"), label("heldShort")]];
  for (let n = from; n < to; n += 1) {
    const pause = session.pauses.at(n);
    const paused = pause.function ?? "main";
    rows.push([
      n + 1, pause.line, ...(layout.functions ? [paused, pause.depth ?? 1] : []),
      ...layout.variables.map(({ function: owner, index }) => {
        const variable = owner === paused ? pause.variables[index] : null;
        return !variable ? "" : "value" in variable ? variable.value
          : variable.reason === "type" ? `${variable.type} (${label("notRead")})` : label(REASONS[variable.reason]);
      }),
      pause.written, pause.held ?? "",
    ]);
  }
  return toCsv(rows);
}
