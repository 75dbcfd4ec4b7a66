// Editing the program in the page: the side file's main-thread script.
// (Filled in as the editor, the compiler and the changed program's run
// come in.)
export function install(parts, files) {
  return { parts, files };
}
