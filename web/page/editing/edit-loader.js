// Edit the program: the button loads the file beside the page (side-file.js)
// and runs the script it carries, editing.js, which brings the editor and
// the compiler into the page; where the page cannot read the file, the
// status says what to put beside it, and the learner may pick it instead.
// The page was built with the file's name and SHA-256 (#compiler); a page
// built without it has no button.  A link that holds a changed program
// (code-link.js) is read here, before the editor comes in.
import { checked, loadBeside, readPicked } from "./side-file.js";
import { decodeCode } from "./code-link.js";

const task = () => new Promise((resolve) => setTimeout(resolve));
const CODE_ERRORS = { base64: "codeBase64", inflate: "codeInflate", utf8: "codeUtf8", size: "codeSize" };

// parts: the page's, as stepping has them (unpack among them: the page's
// own, which this script need not carry again), with controls, what
// stepping's install gives.  Gives openCode(address), for an address that holds a
// changed program's code.
export function installEditing(parts) {
  const { say, translate, controls } = parts;
  const load = loader(parts);
  // The code, read: one that cannot be read is told, and the page's own
  // program runs as the address asks; one that can goes to the editor,
  // which compiles and runs it so; where the editor cannot come in, the
  // page's own program runs as asked.
  async function openCode(address) {
    const decoded = await decodeCode(address.code);
    const opened = !decoded.error && await load();
    if (opened) {
      opened.openCode(address, decoded.source);
      return;
    }
    controls.open({ ...address, code: null });
    if (decoded.error) say("codeIgnored", { reason: translate(CODE_ERRORS[decoded.error]) });
  }
  return { openCode };
}

// Gives load(): a promise of what editing.js installs (null where the file
// could not be had).
function loader(parts) {
  const { say, unpack } = parts;
  const button = document.getElementById("edit");
  const about = document.getElementById("compiler");
  const picker = document.getElementById("pick-compiler");
  const progress = document.getElementById("progress");
  if (!about) {
    button.closest("p").hidden = true;
    return () => Promise.resolve(null);
  }
  const { file, sha256 } = JSON.parse(about.textContent);
  let loading = null;
  let editing = null;

  // Each step a task of its own, so that the page answers between them.
  async function start(entries) {
    await task();
    const script = document.createElement("script");
    script.textContent = new TextDecoder().decode(await unpack(entries.get("editing.js")));
    document.head.append(script);
    script.remove();
    await task();
    editing = window.deretEditing.install({ ...parts, entries, file });
    picker.closest("p").hidden = true;
    return editing;
  }
  // The text, checked: the editor and the compiler come in; or the status
  // says what is wrong, and the learner may pick the file.
  async function from(text) {
    const entries = text && await checked(text, sha256);
    progress.hidden = true;
    if (entries) return start(entries);
    loading = null;
    picker.closest("p").hidden = false;
    say(text === null ? "editMissing" : "editDamaged", { file });
    return null;
  }
  const load = () => {
    if (editing) return Promise.resolve(editing);
    if (!loading) {
      say("editLoading", { file });
      progress.hidden = false;
      progress.removeAttribute("value");
      loading = loadBeside(file).then(from);
    }
    return loading;
  };
  button.addEventListener("click", () => load().then((opened) => opened?.open()));
  picker.addEventListener("change", () => {
    const [picked] = picker.files;
    if (!picked) return;
    say("editLoading", { file });
    loading = readPicked(picked).then(from);
    loading.then((opened) => opened?.open());
  });
  return load;
}
