// What a compiler's message means, for a learner (web/page/editing/explain.js):
// each of the errors a first course meets most, as @yowasp/clang 21 writes
// it, is explained by its own text, with the name it is about; any other
// message by none.
import { test } from "node:test";
import assert from "node:assert/strict";
import { explanation } from "../page/editing/explain.js";
import { EDITING_TEXTS } from "../page/editing/editing-texts.js";

// [the compiler's text, the explanation's name, its values]
const CASES = [
  ["expected ';' at end of declaration", "explainSemicolon", {}],
  ["expected ';' after expression", "explainSemicolon", {}],
  ["use of undeclared identifier 'y'", "explainUndeclared", { name: "y" }],
  ["use of undeclared identifier 'cout'; did you mean 'std::cout'?", "explainStdPrefix", { name: "cout" }],
  ["use of undeclared identifier 'std'", "explainInclude", {}],
  ["unknown type name 'strin'", "explainUnknownType", { name: "strin" }],
  ["no member named 'cot' in namespace 'std'", "explainStdMember", { name: "cot" }],
  ["no template named 'vector' in namespace 'std'", "explainStdMember", { name: "vector" }],
  ["expected '}'", "explainBrace", {}],
  ["extraneous closing brace ('}')", "explainExtraBrace", {}],
  ["expected ')'", "explainParen", {}],
  ["assigning to 'int' from incompatible type 'std::string' (aka 'basic_string<char>')", "explainType", {}],
  ["cannot initialize a variable of type 'int' with an lvalue of type 'const char[5]'", "explainType", {}],
  ["no matching function for call to 'f'", "explainArguments", { name: "f" }],
  ["using the result of an assignment as a condition without parentheses [-Wparentheses]",
   "explainAssignCondition", {}],
  ["non-void function does not return a value in all control paths [-Wreturn-type]", "explainReturn", {}],
  ["non-void function 'f' should return a value [-Wreturn-mismatch]", "explainReturn", {}],
  ["redefinition of 'x'", "explainRedefinition", { name: "x" }],
  ["'iostrem' file not found", "explainHeader", { name: "iostrem" }],
];

test("each error a first course meets most is explained, with the name it is about", () => {
  for (const [text, name, values] of CASES) assert.deepEqual(explanation(text), { name, values }, text);
});

test("every explanation is a text in both languages", () => {
  for (const [, name] of CASES) {
    assert.equal(typeof EDITING_TEXTS.en[name], "string", name);
    assert.equal(typeof EDITING_TEXTS.id[name], "string", name);
  }
});

test("a message it does not know is not explained", () => {
  for (const text of ["linker command failed with exit code 1", "unused variable 'x' [-Wunused-variable]",
                      "expected expression", ""]) {
    assert.equal(explanation(text), null, text);
  }
});
