// The later part of the page (later.html): the program's source and the
// notices, and what only stepping uses: its script, styles and texts, the
// view of main's variables, and the build's table of main's statements.
// It waits, gzip-compressed, in a script element after the page's script
// until the program first waits, ends or fails: then it goes into the page,
// in its language.  (Read as markup, it would hold back the end of the
// document, and with it the first frame; and a load that only runs the
// program never pays for stepping.)  On a phone the source starts closed,
// so that the terminal and its buttons come first; on a wider screen it is
// open below them.
import { unpack } from "./unpack.js";
import { language, showTexts } from "./language.js";

let later = null; // putting it in, once begun

// Until the whole document has been read: the part's element is there as
// soon as its start has been, with only what has come of its text so far.
// The program may wait before then, where the page comes slowly or the
// machine is busy.
const read = () => (document.readyState !== "loading" ? Promise.resolve()
  : new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true })));

// Puts the later part in, once the document has been read, then calls
// arrived(), before its texts are put in the page's language.  The same
// promise each time.
export function showLater(arrived) {
  return later ??= read().then(() => unpack(document.getElementById("later").textContent)).then((bytes) => {
    const packed = document.getElementById("later");
    const template = document.createElement("template");
    template.innerHTML = new TextDecoder().decode(bytes);
    const content = template.content;
    if (window.matchMedia("(max-width: 480px)").matches) content.getElementById("source").open = false;
    packed.replaceWith(content);
    arrived();
    if (language !== "en") showTexts();
  });
}

// Runs a script that the later part carries as text (a script put in with
// innerHTML does not run), and takes it out of the page again.
export function runScript(id) {
  const carried = document.getElementById(id);
  const script = document.createElement("script");
  script.textContent = carried.textContent;
  document.head.append(script);
  script.remove();
  carried.remove();
}
