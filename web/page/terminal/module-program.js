// The page's own program: its WebAssembly module, instantiated on the
// page's thread for each run, with standard streams that are the run's
// terminal (run.js's host).  browser_wasi_shim gives it its system
// interface, and asyncify-wasm lets its read of standard input, and a
// pause of a run that steps, wait without blocking the page.
import { Fd, WASI, WASIProcExit, wasi } from "@bjorn3/browser_wasi_shim";
import { Dropped, Interrupted, SIGINT_STATUS } from "./run.js";

// The program's standard streams are a terminal, as at a console.
class CharacterDevice extends Fd {
  fd_fdstat_get() {
    return { ret: 0, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
  }
}

// module: the compiled module.  Gives a program for run.js's run().
export function moduleProgram(module) {
  async function start(host) {
    const input = new (class extends CharacterDevice {
      fd_read(size) {
        return { ret: 0, data: host.read(size) };
      }
    })();
    // Standard output, or with counted false standard error.
    const output = (counted) => new (class extends CharacterDevice {
      fd_write(data) {
        host.output(data, counted);
        return { ret: 0, nwritten: data.length };
      }
    })();
    const shim = new WASI(["deret"], [], [input, output(true), output(false)]);
    const imports = { ...shim.wasiImport };
    const read = imports.fd_read;
    imports.fd_read = (fd, iovs, count, nread) => {
      if (fd !== 0 || host.readable) return read(fd, iovs, count, nread);
      return host.untilReadable().then(() => read(fd, iovs, count, nread));
    };
    // Loaded here, not at the top: it extends WebAssembly.Instance as it
    // loads, which in a browser without WebAssembly would stop the page.
    const Asyncify = await import("asyncify-wasm");
    // The module calls deret.step at each statement of main, for stepping
    // through it; a run that does not step goes straight on.
    let exports = null;
    const step = (k, frame) => host.session?.step(k, frame, exports);
    const instance = await Asyncify.instantiate(module, { wasi_snapshot_preview1: imports, deret: { step } });
    exports = { memory: instance.exports.memory, stdout: instance.exports.stdout?.value };
    shim.inst = instance;
    try {
      await instance.exports._start();
      return { status: 0 };
    } catch (error) {
      if (error instanceof WASIProcExit) return { status: error.code };
      if (error instanceof Interrupted) return { status: SIGINT_STATUS };
      if (error instanceof Dropped) return null;
      throw error;
    }
  }
  return { start };
}
