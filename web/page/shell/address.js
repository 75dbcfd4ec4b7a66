// The page's address as a link to a moment of a run: its fragment
// "#pause=K" asks for a run that steps to pause K, and "&break=N1,N2" for
// breakpoints on those lines, as in "#pause=54&break=30,40".  A changed
// program comes first, as "#code=TEXT&pause=54" (TEXT as code-link.js
// makes it).  A fragment of other names (an element's id) is none of this
// page's business.

// What a fragment asks for: pause, a number or null; breaks, the lines
// asked for, as numbers, not yet held to the lines that have a pause; and
// what was not a positive whole number, as it was written, to be told and
// ignored; and code, the text of a changed program exactly as the address
// has it (not percent-decoded, not yet read by code-link.js), or null.
export function readAddress(hash) {
  const asked = { pause: null, breaks: [], ignored: [], code: null };
  const fields = new URLSearchParams(hash.replace(/^#/, ""));
  const code = hash.replace(/^#/, "").split("&").find((field) => field.startsWith("code="));
  if (code !== undefined) asked.code = code.slice("code=".length);
  if (fields.has("pause")) {
    const pause = whole(fields.get("pause"));
    if (pause === null) asked.ignored.push(`pause=${fields.get("pause")}`);
    asked.pause = pause;
  }
  for (const line of (fields.get("break") ?? "").split(",").filter(Boolean)) {
    const number = whole(line);
    if (number === null) asked.ignored.push(`break=${line}`);
    else if (!asked.breaks.includes(number)) asked.breaks.push(number);
  }
  return asked;
}

// A positive whole number, written in digits alone, that a JavaScript
// number holds exactly; otherwise null.
function whole(text) {
  if (!/^[0-9]+$/.test(text)) return null;
  const number = Number(text);
  return number >= 1 && Number.isSafeInteger(number) ? number : null;
}

// The fragment for a changed program's code (null: the page's own
// program), pause (null: none) and the breakpoints (any iterable of lines),
// in order; "" where there is none of them.
export function fragment(pause, breaks, code = null) {
  const fields = [];
  const lines = [...breaks].sort((a, b) => a - b);
  if (code !== null) fields.push(`code=${code}`);
  if (pause !== null) fields.push(`pause=${pause}`);
  if (lines.length) fields.push(`break=${lines.join(",")}`);
  return fields.length ? `#${fields.join("&")}` : "";
}

// The address bar shows that fragment, with no entry in the history; at
// most once in each COOLDOWN, the last fragment asked for at its end.
// Safari refuses more than 100 changes of the address in 30 s (it
// throws), which a held Enter on Step would ask for in a few seconds.
const COOLDOWN = 350; // ms
let wanted = null; // the fragment to show once the cooldown ends
let cooling = false;
export function showAddress(hash) {
  wanted = hash;
  if (cooling) return;
  const url = location.pathname + location.search + hash;
  wanted = null;
  if (url !== location.pathname + location.search + location.hash) {
    try {
      history.replaceState(history.state, "", url);
    } catch {
      // a browser that refuses it (some file:// pages): the link still copies
    }
  }
  cooling = true;
  setTimeout(() => {
    cooling = false;
    if (wanted !== null) showAddress(wanted);
  }, COOLDOWN);
}
