// The page's language: Indonesian or English, as the address asks
// (?lang=id, ?lang=en: a teacher's link), or else as the reader last
// chose, where the browser let the page keep that, or else the first of
// the browser's languages that it has; and the line under the terminal, which
// says what the page is doing in that language.  The texts are texts.js's;
// the terminal is the program's, in Indonesian.
import { TEXTS, text } from "./texts.js";
import { root, status } from "./shared.js";

const CHOICE = "deret-language";
const kept = () => {
  try {
    return window.localStorage.getItem(CHOICE);
  } catch {
    return null; // storage refused (a file:// page, a private window)
  }
};
const asked = () =>
  (navigator.languages ?? [navigator.language]).map((tag) => String(tag).toLowerCase().split("-")[0])
    .find((primary) => primary in TEXTS) ?? "en";
const linked = new URLSearchParams(location.search).get("lang");
export let language = [linked, kept()].find((tag) => tag in TEXTS) ?? asked();
let said = { name: "loading", values: {}, note: null }; // what the status line says
const changes = []; // called after each change of language
const version = document.querySelector("h1 small").textContent;

// The page's text of that name, in its language.
export const translate = (name, values = {}) => text(language, name, values);

// The status line says name's text; with note ({ name, values }, or a
// list of them), that text after it.
export function say(name, values = {}, note = null) {
  said = { name, values, note };
  status.textContent = [name && translate(name, values), ...[note].flat().map((one) => one && translate(one.name, one.values))]
    .filter(Boolean).join(" ");
}

// fn(), after the page's texts are put in another language: for the parts
// whose texts are not an element's whole text (data-text).
export const onLanguage = (fn) => changes.push(fn);

// Every text on the page, in its language, and the status said anew.
export function showTexts() {
  root.lang = language;
  document.title = translate("title", { version });
  document.querySelector('meta[name="description"]').content = translate("description", { version });
  document.querySelector("nav.languages").setAttribute("aria-label", translate("languages"));
  for (const button of document.querySelectorAll("[data-language]")) {
    button.setAttribute("aria-pressed", String(button.dataset.language === language));
  }
  for (const element of document.querySelectorAll("[data-text]")) {
    element.textContent = translate(element.dataset.text);
  }
  say(said.name, said.values, said.note);
  for (const fn of changes) fn();
}

// The reader's choice, kept where the browser lets the page keep it.
export function choose(tag) {
  language = tag;
  try {
    window.localStorage.setItem(CHOICE, language);
  } catch {
    // not kept, then: the page works on as it is
  }
  showTexts();
}

// The page is built with its English texts in place.
if (language !== "en") showTexts();
