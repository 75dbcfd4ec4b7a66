#!/usr/bin/env python3
"""Checks the web module's own trace of main against gdb's.

    python3 step_trace.py SOURCE STEPS.json -- NODE [OPTIONS] WASI-RUN deret.wasm

The module, run under node's WASI with --trace, steps through main as the
page does: a pause at each new line, main's variables read from its memory
where its DWARF (STEPS.json, made by the build) says they are.  gdb's
"next" steps through a native clang++ -O0 -g build of the same SOURCE, with
the lines that the WebAssembly build leaves out (the SIGPIPE block) blanked,
so that every line keeps its number.  Every pause must be at gdb's line,
and every variable must have gdb's value there once its declaration has
run (the run has paused at its line and moved on, or come past it), and
none before, nor outside its scope.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None
TIMEOUT = 120  # seconds, for each program


def expected(stops, names):
    """gdb's stops as the page must show them: the declared rule applied."""
    state = dict.fromkeys(names, "before")
    shown = []
    for stop in stops:
        line, variables = stop["line"], []
        for name in names:
            if name not in stop["variables"]:
                state[name] = "before"
                variables.append({"name": name, "reason": "scope"})
                continue
            value, declared_at = stop["variables"][name]
            was = state[name]
            if was == "run" or (line != declared_at if was == "at" else line > declared_at):
                state[name] = "run"
                variables.append({"name": name, "value": value})
            else:
                state[name] = "at" if line == declared_at else "before"
                variables.append({"name": name, "reason": "declaration"})
        shown.append({"line": line, "variables": variables})
    return shown


class Trace(unittest.TestCase):
    def test_the_module_steps_as_gdb_does(self):
        source, steps, program = ARGS
        with open(source, encoding="utf-8") as file:
            text = file.read()
        # The WebAssembly build leaves this block out: blanked, line for line.
        text = re.sub(r"(?ms)^#if defined\(SIGPIPE\).*?^#endif$", lambda m: "\n" * m[0].count("\n"), text)
        with tempfile.TemporaryDirectory() as scratch:
            copy, native = os.path.join(scratch, "main.cpp"), os.path.join(scratch, "native")
            with open(copy, "w", encoding="utf-8") as file:
                file.write(text)
            subprocess.run(["clang++", "-std=c++17", "-O0", "-g", "-o", native, copy], check=True, timeout=TIMEOUT)
            gdb_trace, module_trace = os.path.join(scratch, "gdb.json"), os.path.join(scratch, "module.json")
            helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers", "gdb_next.py")
            ran = subprocess.run(["gdb", "-q", "-batch", "-nx", "-x", helper, native], capture_output=True,
                                 text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT,
                                 env=dict(os.environ, DERET_TRACE=gdb_trace))
            self.assertTrue(os.path.exists(gdb_trace), ran.stdout + ran.stderr)
            ran = subprocess.run([*program[:-1], "--trace", steps, module_trace, program[-1]], input=b"\n",
                                 capture_output=True, timeout=TIMEOUT)
            self.assertEqual(ran.returncode, 0, ran.stderr)
            with open(gdb_trace, encoding="utf-8") as file:
                gdb_stops = json.load(file)
            with open(module_trace, encoding="utf-8") as file:
                module_stops = json.load(file)
        with open(steps, encoding="utf-8") as file:
            names = [variable["name"] for variable in json.load(file)["variables"]]
        self.assertEqual(names, ["step", "total", "done", "index"])
        want = expected(gdb_stops, names)
        self.assertEqual([stop["line"] for stop in module_stops], [stop["line"] for stop in want])
        for number, (got, wanted) in enumerate(zip(module_stops, want), 1):
            self.assertEqual(got, wanted, f"pause {number}, before line {wanted['line']}")


if __name__ == "__main__":
    at = sys.argv.index("--")
    ARGS = [sys.argv[1], sys.argv[2], sys.argv[at + 1:]]
    unittest.main(argv=[sys.argv[0]])
