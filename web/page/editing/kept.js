// What is kept of the learner's text: the browser keeps it as it is typed
// (where it lets the page), and Save main.cpp saves what the editor holds.
// The page's own source, byte for byte, is never kept: with it, nothing
// is, and Save saves the page's own file.
const KEPT = "deret-main.cpp"; // where the browser keeps the learner's text

const keep = (text) => {
  try {
    if (text === null) localStorage.removeItem(KEPT);
    else localStorage.setItem(KEPT, text);
  } catch {
    // storage refused (a private window, some file:// pages): the text stays in the editor
  }
};

// original: the page's own source; save: the Save main.cpp link.  Gives
// the text to start the editor with, and hold(text, kept), for each text
// the editor holds: kept false for a link's program, which the address
// holds (the learner's own change stays kept until the learner edits
// that one).
export function keepText(original, save) {
  const ownSave = save.href;
  let text = original;
  try {
    text = localStorage.getItem(KEPT) ?? original;
  } catch {
    // nothing kept to be had
  }
  return {
    text,
    hold(held, kept = true) {
      if (kept) keep(held === original ? null : held);
      save.href = held === original ? ownSave : `data:text/plain;charset=utf-8,${encodeURIComponent(held)}`;
    },
  };
}
