// What a compiler's message means, for a learner: the errors a first
// course meets most, each with a text of the page's (editing-texts.js)
// that says, in plain words and the page's language, what is wrong and
// what to do.  The compiler's own text stays as it is; this stands beside
// it.  A pure function of that text.

// [pattern, the text's name, the names of its captured values], in
// order: the first that matches explains.
const MEANINGS = [
  [/^expected ';'/, "explainSemicolon"],
  [/^use of undeclared identifier '([^']+)'; did you mean 'std::/, "explainStdPrefix", ["name"]],
  [/^use of undeclared identifier 'std'/, "explainInclude"],
  [/^use of undeclared identifier '([^']+)'/, "explainUndeclared", ["name"]],
  [/^unknown type name '([^']+)'/, "explainUnknownType", ["name"]],
  [/^no (?:member|template) named '([^']+)' in namespace 'std'/, "explainStdMember", ["name"]],
  [/^expected '\}'/, "explainBrace"],
  [/^extraneous closing brace/, "explainExtraBrace"],
  [/^expected '\)'/, "explainParen"],
  [/^(?:assigning to '.*' from incompatible type|cannot initialize a (?:variable|parameter) of type|no viable conversion)/,
   "explainType"],
  [/^no matching function for call to '([^']+)'/, "explainArguments", ["name"]],
  [/^using the result of an assignment as a condition/, "explainAssignCondition"],
  [/^non-void function (?:does not return a value|'[^']+' should return a value)/, "explainReturn"],
  [/^redefinition of '([^']+)'/, "explainRedefinition", ["name"]],
  [/^'([^']+)' file not found/, "explainHeader", ["name"]],
];

// text: a diagnostic's, as compile-program.js parses it (without where
// and severity).  Gives { name, values } of its explanation, or null.
export function explanation(text) {
  for (const [pattern, name, names = []] of MEANINGS) {
    const found = pattern.exec(text);
    if (found) return { name, values: Object.fromEntries(names.map((value, n) => [value, found[n + 1]])) };
  }
  return null;
}
