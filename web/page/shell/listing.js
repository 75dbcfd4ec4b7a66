// The program's source as the page shows it: highlighted here, when the
// page is built, so that the page itself runs no highlighter.  The listing's
// text is the file, byte for byte; its line numbers are drawn by CSS beside
// it, so that neither copying nor textContent picks them up.
import hljs from "highlight.js/lib/core";
import cpp from "highlight.js/lib/languages/cpp";

hljs.registerLanguage("cpp", cpp);

export function sourceListing(text) {
  const code = hljs.highlight(text, { language: "cpp", ignoreIllegals: true }).value;
  const lines = byLine(code);
  return `<div class="listing"><pre class="numbers" aria-hidden="true">${"<span></span>".repeat(lines.length)}</pre>` +
    `<pre class="code" tabindex="0"><code id="code">${lines.join("")}</code></pre></div>`;
}

// The highlighted source, each line (its line end included) in an element
// of its own, so that stepping can mark the line that runs next: a span
// of highlight.js open at a line's end is closed there and opened again on
// the next line.  Only the markup changes; the text stays as it was.
function byLine(html) {
  const lines = [];
  let open = []; // the opening tags in force at this point
  let line = "";
  for (const [part] of html.matchAll(/<span[^>]*>|<\/span>|\n|[^<\n]+/g)) {
    if (part === "\n") {
      lines.push(`<span class="line">${line}\n${"</span>".repeat(open.length)}</span>`);
      line = open.join("");
      continue;
    }
    if (part.startsWith("<span")) open.push(part);
    else if (part === "</span>") open.pop();
    line += part;
  }
  // what follows the last line end: the last line, if the file does not end with one
  if (line !== open.join("")) lines.push(`<span class="line">${line}</span>`);
  return lines;
}

// The file as a link that saves it: its bytes in base64, so that nothing
// (line ends, spaces, any character) changes on the way.
export function sourceHref(bytes) {
  return `data:text/plain;charset=utf-8;base64,${Buffer.from(bytes).toString("base64")}`;
}
