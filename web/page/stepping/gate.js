// The gate that holds the module at a pause: shut, the module's call of
// deret.step waits on it; opened, the module goes on; broken, the wait
// fails (the run ends there).
export function gate() {
  let resume = null; // { resolve, reject } while the module waits
  const done = () => {
    const { resolve, reject } = resume;
    resume = null;
    return [resolve, reject];
  };
  return {
    shut: () => resume !== null,
    // What the module waits on.
    close: () => new Promise((resolve, reject) => {
      resume = { resolve, reject };
    }),
    open: () => done()[0](),
    break: (error) => done()[1](error),
  };
}
