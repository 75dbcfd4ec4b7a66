// The file beside the page that editing the program needs: the editor, the
// compiler and what it compiles with, some 35 MB, which the page loads only
// when the learner asks to edit.  It is a style sheet (pack-compiler.mjs
// writes it), the one kind of neighbouring file that a page opened from
// disk can read in every browser: its custom properties --deret-clang-0,
// -1, ... hold, in turn, the text "NAME:BASE64 NAME:BASE64 ...", each file
// gzip-compressed.  It is loaded inside a closed shadow root, where it
// styles nothing, and nothing in it is used before the whole text has the
// SHA-256 the page was built with.  Where the page cannot load it, the
// learner may pick it.
const PROPERTY = "--deret-clang-";

// The text the style sheet beside the page carries, or null where there is
// none to be had.
export function loadBeside(name) {
  const host = document.createElement("div");
  host.hidden = true;
  const shadow = host.attachShadow({ mode: "closed" });
  const link = Object.assign(document.createElement("link"), { rel: "stylesheet", href: name });
  shadow.append(link);
  document.body.append(host);
  return new Promise((resolve) => {
    link.onerror = () => resolve(null);
    link.onload = () => {
      const style = getComputedStyle(host);
      const chunks = [];
      for (let chunk; (chunk = style.getPropertyValue(PROPERTY + chunks.length).trim());) chunks.push(chunk.slice(1, -1));
      resolve(chunks.join("") || null);
    };
  }).finally(() => host.remove());
}

// The same text, from the file as the learner picked it.
export async function readPicked(file) {
  const css = await file.text();
  return [...css.matchAll(/--deret-clang-\d+:"([^"]*)"/g)].map(([, chunk]) => chunk).join("") || null;
}

// A Worker's whole script: the SHA-256 (base64) of the text it is handed.
const hash = async ({ data }) =>
  postMessage(btoa(String.fromCharCode(...new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(data))))));

// The text's SHA-256, taken in a Worker of its own: encoded and hashed on
// the page's thread, the 35 MB held it up for a quarter of a second.
function digest(text) {
  const url = URL.createObjectURL(new Blob([`onmessage=${hash}`], { type: "text/javascript" }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return new Promise((resolve) => {
    worker.onmessage = ({ data }) => resolve(data);
    worker.onerror = () => resolve(null);
    worker.postMessage(text);
  }).finally(() => worker.terminate());
}

// The files that text holds, by name, each base64 of gzip; null where its
// SHA-256 (base64) is not sha256.
export async function checked(text, sha256) {
  if (await digest(text) !== sha256) return null;
  return new Map(text.split(" ").map((entry) => {
    const at = entry.indexOf(":");
    return [entry.slice(0, at), entry.slice(at + 1)];
  }));
}
