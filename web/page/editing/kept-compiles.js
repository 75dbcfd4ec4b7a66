// Programs compiled before, kept in the browser (IndexedDB) by their text
// and by what compiled them (`by`: the side file's compiler, its header
// and its scripts, which pack-compiler.mjs names by their SHA-256): a link
// to a program compiled once, or Compile and run on a text compiled
// before, runs at once, without waiting for the compiler.  The KEPT
// compiled last are kept.  Where the browser keeps nothing (a private
// window, storage refused or full), every text is compiled, as it would be
// anyway.
const BASE = "deret-compiled";
const STORE = "programs";
const KEPT = 16;

// A promise of the request's result, or of null where it fails.
const done = (request) => new Promise((resolve) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = (event) => {
    event.preventDefault(); // a failure here is not the page's error
    resolve(null);
  };
});

function opened() {
  try {
    const request = indexedDB.open(BASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE).createIndex("kept", "kept");
    return done(request);
  } catch {
    return Promise.resolve(null); // no IndexedDB here
  }
}

// Gives { find(text), keep(text, compiled) }: find() is a promise of the
// compiled program as the compiler gave it ({ wasm, table, tableError?,
// diagnostics, log }), or of null.
export function keptCompiles(by) {
  let base = null;
  const store = async (mode) => {
    base ??= by ? opened() : Promise.resolve(null);
    try {
      return (await base)?.transaction(STORE, mode).objectStore(STORE) ?? null;
    } catch {
      return null;
    }
  };
  const key = (text) => `${by}\n${text}`;
  return {
    async find(text) {
      const programs = await store("readonly");
      return (programs && (await done(programs.get(key(text))))?.compiled) ?? null;
    },
    async keep(text, { wasm, table, tableError, diagnostics, log }) {
      const compiled = { wasm, table, diagnostics, log, ...(tableError ? { tableError } : {}) };
      const programs = await store("readwrite");
      if (!programs) return;
      done(programs.put({ compiled, kept: Date.now() }, key(text)));
      // the oldest beyond KEPT go
      const count = await done(programs.count());
      let over = (count ?? 0) - KEPT;
      if (over <= 0) return;
      const oldest = programs.index("kept").openCursor();
      oldest.onsuccess = () => {
        const cursor = oldest.result;
        if (!cursor || over <= 0) return;
        cursor.delete();
        over -= 1;
        cursor.continue();
      };
    },
  };
}
