// The program's source as the page shows it: highlighted here, when the
// page is built, so that the page itself runs no highlighter.  The listing's
// text is the file, byte for byte; its line numbers are drawn by CSS beside
// it, so that neither copying nor textContent picks them up.
import hljs from "highlight.js/lib/core";
import cpp from "highlight.js/lib/languages/cpp";

hljs.registerLanguage("cpp", cpp);

export function sourceListing(text) {
  const lines = text.endsWith("\n") ? text.slice(0, -1).split("\n").length : text.split("\n").length;
  const code = hljs.highlight(text, { language: "cpp", ignoreIllegals: true }).value;
  return `<div class="listing"><pre class="numbers" aria-hidden="true">${"<span></span>".repeat(lines)}</pre>` +
    `<pre class="code" tabindex="0"><code id="code">${code}</code></pre></div>`;
}

// The file as a link that saves it: its bytes in base64, so that nothing
// (line ends, spaces, any character) changes on the way.
export function sourceHref(bytes) {
  return `data:text/plain;charset=utf-8;base64,${Buffer.from(bytes).toString("base64")}`;
}
