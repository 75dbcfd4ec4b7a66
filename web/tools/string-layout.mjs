// Checks that values.js reads std::string as the C++ library that
// deret.wasm is linked with lays it out, so that a step never shows a
// string's text wrongly:
//
//     node string-layout.mjs CHECK.wasm
//
// CHECK.wasm is string-check.cpp, linked as deret.wasm is: it tells, of
// strings of every length in both of libc++'s forms, where each lies and
// where its text is and how long; values.js must find that same text at
// each, or the build stops saying where it did not.  stringsMisread() is
// the check alone, for the compiler's side file (pack-compiler.mjs).
import { readFileSync } from "node:fs";
import { WASI } from "node:wasi";
import { fileURLToPath } from "node:url";
import { stringText } from "../page/stepping/values.js";

// Why values.js does not read the strings of the module (its bytes) named
// `name`, or null where it reads all of them.
export function stringsMisread(bytes, name) {
  const wasi = new WASI({ version: "preview1", args: ["string-check"], env: {}, returnOnExit: true });
  let instance = null;
  const wrong = [];
  let told = 0;
  const seen = (string, at, size) => {
    const view = new DataView(instance.exports.memory.buffer);
    const expected = Buffer.from(instance.exports.memory.buffer, at, size).toString("latin1");
    const read = stringText(view, string);
    told += 1;
    const text = read && Buffer.from(read).toString("latin1");
    if (text !== expected) {
      wrong.push(`${JSON.stringify(expected)} read as ${text === null ? "nothing" : JSON.stringify(text.slice(0, 40))}`);
    }
  };
  instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), { ...wasi.getImportObject(), deret: { seen } });
  const status = wasi.start(instance);
  if (status !== 0) return `${name} exited with status ${status}`;
  if (told !== 83) return `${name} told ${told} strings, not 83`;
  return wrong.length ? `${wrong.length} of 83 misread, such as ${wrong[0]}` : null;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [check] = process.argv.slice(2);
  if (!check) {
    console.error("usage: node string-layout.mjs CHECK.wasm");
    process.exit(2);
  }
  const why = stringsMisread(readFileSync(check), check);
  if (why) {
    console.error(`string-layout.mjs: values.js does not read this C++ library's std::string: ${why}`);
    process.exit(1);
  }
}
