// A table as CSV (RFC 4180): a field in quotes where it holds a quote, a
// comma or a line end, with each quote doubled; each record ended by CRLF.
export function toCsv(records) {
  const field = (value) => {
    const text = String(value);
    return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
  };
  return records.map((record) => `${record.map(field).join(",")}\r\n`).join("");
}
