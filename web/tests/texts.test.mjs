// The page's catalogue: the Indonesian keeps up with the English, the
// masters, and no text of the page's own is written outside it.
//
//     node --test texts.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { TEXTS } from "../page/shell/texts.js";
import { STEPPING_TEXTS } from "../page/trace/stepping-texts.js";
import { EDITING_TEXTS } from "../page/editing/editing-texts.js";
import { CALLS_TEXTS } from "../page/trace/calls-texts.js";

const here = dirname(fileURLToPath(import.meta.url));
const fields = (string) => [...string.matchAll(/\{(\w+)\}/g)].map((match) => match[1]).sort();

// The page's first catalogue, the one that stepping brings and the one
// that editing brings, each alone.
const CATALOGUES = [["texts.js", TEXTS], ["stepping-texts.js", STEPPING_TEXTS], ["editing-texts.js", EDITING_TEXTS],
                    ["calls-texts.js", CALLS_TEXTS]];

test("every English text has its Indonesian, with the same values to fill in", () => {
  for (const [file, catalogue] of CATALOGUES) {
    assert.deepEqual(Object.keys(catalogue).sort(), ["en", "id"], file);
    assert.deepEqual(Object.keys(catalogue.id).sort(), Object.keys(catalogue.en).sort(),
                     `${file}: the Indonesian catalogue does not have the English one's texts`);
  }
  const names = CATALOGUES.flatMap(([, catalogue]) => Object.keys(catalogue.en));
  const both = names.filter((name, n) => names.indexOf(name) !== n);
  assert.deepEqual(both, [], "a text in two catalogues, which the one that comes later would replace");
  const all = (language) => Object.assign({}, ...CATALOGUES.map(([, catalogue]) => catalogue[language]));
  for (const [name, english] of Object.entries(all("en"))) {
    const indonesian = all("id")[name];
    assert.ok(indonesian.trim(), `${name}: no Indonesian`);
    assert.deepEqual(fields(indonesian), fields(english), `${name}: not the same {values}`);
    // keys are named as they are labelled, whatever the language
    for (const key of ["Enter", "Ctrl+C"]) {
      assert.equal(indonesian.includes(key), english.includes(key), `${name}: ${key}`);
    }
  }
  assert.match(TEXTS.id.exited, /status keluar \{status\}/);
  assert.match(TEXTS.id.interrupted, /status keluar \{status\}/);
});

test("the page's own markup holds no text outside the catalogue", () => {
  // What is left of the templates once their markup, fields and commands are
  // taken away: only names and characters that no language translates.
  for (const file of ["page.html", "source.html", "later.html"]) {
    const left = readFileSync(join(here, "..", "page", "shell", file), "utf8")
      .replace(/<!--[\s\S]*?-->/g, "")
      .replace(/<style>[\s\S]*?<\/style>|<script[\s\S]*?<\/script>|<pre[\s\S]*?<\/pre>/g, "")
      .replace(/<[^>]*>/g, " ")
      .replace(/@[\w:]+@/g, " ")
      .replace(/\bderet\b/g, " ")
      .trim();
    assert.equal(left, "", `${file} has text of its own`);
  }
});
