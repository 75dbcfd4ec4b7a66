// The editor alone in a page, for editor.test.mjs (which bundles this): the
// editor as window.editor, what onChange was told as window.changes, and the
// link's code as window.codeLink, to be tried in each browser.
import { openEditor } from "../../page/editing/editor.js";
import * as codeLink from "../../page/editing/code-link.js";

const SAMPLE = `#include <iostream>
#include <string>

// Counts to three, and says so: "é" and 😀 are one character each.
int main() {
  std::string name = "deret";
  for (int i = 0; i < 3; i++) { std::cout << i << ' ' << name << '\\n'; }
  bool done = true; int* none = nullptr; double half = 0.5; long big = 0x7fff'ffffL; /* a block comment, long enough to scroll sideways on a phone */
  return 0;
}
`;

window.changes = [];
window.editor = openEditor(document.getElementById("editor"), {
  text: SAMPLE,
  label: "The program, main.cpp",
  onChange: (text) => window.changes.push(text),
});
window.codeLink = codeLink;
window.SAMPLE = SAMPLE;
