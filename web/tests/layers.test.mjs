// The page's code as its folders say (web/page/README.md): each folder
// imports only from the folders below it, no part imports an entry, and
// what stepping/ holds touches no DOM, so that the build and the Workers
// can run it too.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const page = join(dirname(fileURLToPath(import.meta.url)), "..", "page");
const MAY_IMPORT = {
  editing: ["trace", "stepping", "shell", "terminal"],
  trace: ["stepping", "shell"],
  workers: ["stepping"],
  terminal: ["shell"],
  shell: [],
  stepping: [],
};
const ENTRIES = ["page.js", "step-and-edit.js"];

const scripts = readdirSync(page, { recursive: true }).filter((name) => name.endsWith(".js")).sort();
const folderOf = (file) => (file.includes("/") ? file.split("/")[0] : ".");
// Each relative import of file, as a path under web/page.
function imports(file) {
  const text = readFileSync(join(page, file), "utf8");
  return [...text.matchAll(/^\s*(?:import|export)\b[^"']*?\bfrom\s*["'](\.[^"']+)["']|import\(\s*["'](\.[^"']+)["']\s*\)/gm)]
    .map((match) => relative(page, resolve(page, dirname(file), match[1] ?? match[2])));
}

test("every folder of the page has a row of its own", () => {
  const folders = [...new Set(scripts.map(folderOf))].filter((folder) => folder !== ".").sort();
  assert.deepEqual(folders, Object.keys(MAY_IMPORT).sort());
  assert.deepEqual(scripts.filter((file) => folderOf(file) === "."), ENTRIES.slice().sort());
});

test("imports run down the folders, and never to an entry", () => {
  const wrong = [];
  for (const file of scripts) {
    const from = folderOf(file);
    for (const target of imports(file)) {
      const to = folderOf(target);
      if (ENTRIES.includes(target)) wrong.push(`${file} imports the entry ${target}`);
      else if (from !== "." && to !== from && !MAY_IMPORT[from].includes(to)) wrong.push(`${file} imports ${target}`);
    }
  }
  assert.deepEqual(wrong, []);
});

test("what a step records and reads touches no DOM", () => {
  const touching = scripts.filter((file) => folderOf(file) === "stepping")
    .filter((file) => /\b(document|window|navigator|localStorage)\b/.test(
      readFileSync(join(page, file), "utf8").replace(/\/\/.*$/gm, "")));
  assert.deepEqual(touching, []);
});

test("the import reader sees a wrong-way import", () => {
  // trace/controls.js imports ../stepping/session.js: read as a path under web/page
  assert.ok(imports("trace/controls.js").includes("stepping/session.js"));
  assert.ok(imports("page.js").includes("terminal/run.js"));
});
