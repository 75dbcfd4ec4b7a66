#!/usr/bin/env python3
"""Checks the web module's own trace of main against gdb's.

    python3 step_trace.py SOURCE STEPS.json CMAKE PROJECT -- NODE [OPTIONS] WASI-RUN deret.wasm
    python3 step_trace.py SOURCE STEPS.json CMAKE PROJECT -- NODE STEP-PAGE deret.html

The module, run under node's WASI with --trace, steps through main as the
page does: a pause at each new line, main's variables read from its memory
where its DWARF (STEPS.json, made by the build) says they are.  Or the page
itself, in a browser (step-page.mjs): "Step" pressed from the start to the
end, each pause read from what the page shows.  gdb's
"next" steps through a native clang++ -O0 -g build of the same SOURCE, with
the lines that the WebAssembly build leaves out (the SIGPIPE block) blanked,
so that every line keeps its number.  Every pause must be at gdb's line,
and every variable must have gdb's value there once its declaration has
run (the run has paused at its line and moved on, or come past it), and
none before, nor outside its scope.  The same holds for a changed copy of
SOURCE, other values on other lines, built into a module (or a page) of its
own by CMAKE from the PROJECT's source with nothing else changed.
"""

import argparse
import contextlib
import csv
import json
import os
import pty
import re
import subprocess
import sys
import tempfile
import threading
import types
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
        shown.append({"line": line, "variables": variables, "held": stop["held"], "written": stop["written"]})
    return shown


# A copy of the program with other values and other line numbers: lines
# moved down, loops of other lengths, a value that starts elsewhere, and
# two statements on one line, and a loop on one line, where "next" stops
# once: it runs the whole loop.
CHANGES = [("int main()\n{", "// a changed copy\n\n\nint main()\n{"), ("int step = 0;", "int step = 3;"),
           ("while (done != 10);", "while (done != 4);"), ("index <= 9;", "index <= 2;"),
           ("++step;\n        total += step;", "++step; total += step;"),
           ("    std::cin.clear();", "    while (done != 0) --done;\n    std::cin.clear();"),
           # a quote and a comma in a line, which CSV must quote
           ('"Dengan Loop while"', '"Dengan \\"Loop\\", while"'),
           # a line end written as "\n", which a terminal's line buffering
           # writes out at once, and each number flushed as it is written
           ('"Dengan Loop for" << std::endl;', '"Dengan Loop for\\n";'),
           ('std::cout << total << " ";\n        ++step;\n    }', 'std::cout << total << " " << std::flush;\n        ++step;\n    }')]


@contextlib.contextmanager
def terminal():
    """A pseudo-terminal for a program's standard output, whose master side
    is read all the while, so that no write waits on it."""
    master, slave = pty.openpty()
    tty = types.SimpleNamespace(name=os.ttyname(slave), slave=slave, written=bytearray())

    def drain():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:  # every slave closed
                return
            if not data:
                return
            tty.written += data

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    try:
        yield tty
    finally:
        os.close(slave)
        reader.join(TIMEOUT)
        os.close(master)


class Trace(unittest.TestCase):
    def steps_as_gdb(self, source, steps, program, scratch):
        """The module's trace (program, with its table steps) equals gdb's
        through a native build of source."""
        with open(source, encoding="utf-8") as file:
            text = file.read()
        # The WebAssembly build leaves this block out: blanked, line for line.
        text = re.sub(r"(?ms)^#if defined\(SIGPIPE\).*?^#endif$", lambda m: "\n" * m[0].count("\n"), text)
        copy, native = os.path.join(scratch, "native.cpp"), os.path.join(scratch, "native")
        with open(copy, "w", encoding="utf-8") as file:
            file.write(text)
        subprocess.run(["clang++", "-std=c++17", "-O0", "-g", "-o", native, copy], check=True, timeout=TIMEOUT)
        gdb_trace, module_trace = os.path.join(scratch, "gdb.json"), os.path.join(scratch, "module.json")
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers", "gdb_next.py")
        # Both programs write to a terminal, as at a console, so that both
        # C libraries buffer standard output by line (gdb_next.py opens its own).
        ran = subprocess.run(["gdb", "-q", "-batch", "-nx", "-x", helper, native], capture_output=True,
                             text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT,
                             env=dict(os.environ, DERET_TRACE=gdb_trace))
        self.assertTrue(os.path.exists(gdb_trace), ran.stdout + ran.stderr)
        with terminal() as tty:
            ran = subprocess.run([*program[:-1], "--trace", steps, module_trace, program[-1]], input=b"\n",
                                 stdout=tty.slave, stderr=subprocess.PIPE, timeout=TIMEOUT)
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
        # The page's trace table, saved as CSV (step-page.mjs writes it beside
        # its trace), read back: a row for each of gdb's stops.
        saved = module_trace[:-len(".json")] + ".csv"
        if os.path.exists(saved):
            with open(saved, encoding="utf-8-sig", newline="") as file:
                rows = list(csv.reader(file, strict=True))
            self.assertEqual(rows[0], ["Pause", "Line", *names, "Written since the pause before", "Held by std::cout"])
            reasons = {"declaration": "not declared yet", "scope": "not in scope here"}
            self.assertEqual(rows[1:], [
                [str(number), str(stop["line"]),
                 *(str(v["value"]) if "value" in v else reasons[v["reason"]] for v in stop["variables"]),
                 stop["written"], stop["held"]] for number, stop in enumerate(want, 1)])
        return module_stops

    def test_the_module_steps_as_gdb_does(self):
        with tempfile.TemporaryDirectory() as scratch:
            stops = self.steps_as_gdb(ARGS.source, ARGS.steps, ARGS.program, scratch)
        self.assertEqual(len(stops), 105)
        self.assertEqual(stops[-1], {"line": 50, "variables": [
            {"name": "step", "value": 10}, {"name": "total", "value": 45}, {"name": "done", "value": 10},
            {"name": "index", "reason": "scope"}], "held": "", "written": ""})
        # What reached the terminal since the pause before: each line as
        # std::endl flushes it, the do ... while's numbers once line 33 has
        # ended their line, and the for's once std::cin.sync() at line 48 has
        # flushed them; together, the terminal's six lines.
        self.assertEqual([(number, stop["line"], stop["written"]) for number, stop in enumerate(stops, 1)
                          if stop["written"]], [
            (4, 22, "DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \n"),
            (5, 23, "---------------------------------------------------\n"),
            (6, 26, "Dengan Loop while\n"),
            (58, 35, "0 1 3 6 10 15 21 28 36 45 \n"),
            (61, 38, "Dengan Loop for\n"),
            (104, 49, "0 1 3 6 10 15 21 28 36 45 ")])
        self.assertEqual("".join(stop["written"] for stop in stops).encode(),
                         b"DERET BIL ANGAN DENGAN KENAIKAN POLA BILANGAN BULAT \n"
                         b"---------------------------------------------------\nDengan Loop while\n"
                         b"0 1 3 6 10 15 21 28 36 45 \nDengan Loop for\n0 1 3 6 10 15 21 28 36 45 ")
        # What std::cout holds: nothing until line 28 first runs; the
        # do ... while's numbers until line 33 ends their line; the for's
        # until std::cin.sync() at line 48 flushes them through the tie.
        numbers = "0 1 3 6 10 15 21 28 36 45 "
        self.assertEqual([(number, stops[number - 1]["line"], stops[number - 1]["held"])
                          for number in (7, 8, 57, 58, 102, 103, 104)],
                         [(7, 28, ""), (8, 29, "0 "), (57, 33, numbers), (58, 35, ""), (102, 47, numbers),
                          (103, 48, numbers), (104, 49, "")])

    def test_a_changed_copy_steps_as_gdb_steps_it(self):
        # built as the web build builds the module (or the page), from the copy alone
        built = os.path.basename(ARGS.program[-1])
        with open(ARGS.source, encoding="utf-8") as file:
            text = file.read()
        for old, new in CHANGES:
            self.assertIn(old, text)
            text = text.replace(old, new)
        with tempfile.TemporaryDirectory() as scratch:
            copy, build = os.path.join(scratch, "main.cpp"), os.path.join(scratch, "build")
            with open(copy, "w", encoding="utf-8") as file:
                file.write(text)
            for command in ([ARGS.cmake, "-S", ARGS.project, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                             "-DCMAKE_BUILD_TYPE=Release", f"-DDERET_MAIN={copy}",
                             f"--toolchain={ARGS.project}/cmake/wasm32-wasi.cmake"],
                            [ARGS.cmake, "--build", build, "--target",
                             "page" if built.endswith(".html") else "deret"]):
                made = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                      timeout=TIMEOUT)
                self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            program = [*ARGS.program[:-1], os.path.join(build, built)]
            stops = self.steps_as_gdb(copy, os.path.join(build, "steps.json"), program, scratch)
        # three lines further down; four rounds from 3, of four lines each
        # (one pause at the line with two statements), then three
        self.assertEqual([stop["line"] for stop in stops[:9]], [21, 22, 24, 25, 26, 29, 31, 32, 33])
        self.assertEqual(len(stops), 6 + 4 * 4 + 4 + 1 + 3 * 4 + 1 + 4)
        self.assertEqual([(stop["line"], stop["variables"][2]) for stop in stops[-6:-3]],
                         [(40, {"name": "done", "value": 4}), (49, {"name": "done", "value": 4}),
                          (50, {"name": "done", "value": 0})])
        after_while = next(stop for stop in stops if stop["line"] == 35)  # std::endl after the loop
        self.assertEqual(after_while["variables"], [
            {"name": "step", "value": 7}, {"name": "total", "value": 22}, {"name": "done", "value": 4},
            {"name": "index", "reason": "scope"}])
        self.assertEqual(stops[-1]["variables"][:2], [{"name": "step", "value": 3}, {"name": "total", "value": 3}])
        # "\n" wrote the label's line at once, and std::flush each number
        # of the for: nothing is held after them.  The do ... while's
        # numbers wait as in the program.
        self.assertEqual([(stop["line"], stop["held"]) for stop in stops if stop["line"] in (35, 41, 42)],
                         [(35, "0 4 9 15 "), (41, ""), (42, ""), (41, ""), (42, ""), (41, ""), (42, "")])
        self.assertEqual(next(stop for stop in stops if stop["line"] == 38)["held"], "")
        self.assertEqual([stop["written"] for stop in stops[4:6]], ["---------------------------------------------------\n",
                                                                   'Dengan "Loop", while\n'])


if __name__ == "__main__":
    at = sys.argv.index("--")
    parser = argparse.ArgumentParser(usage=__doc__)
    for name in ("source", "steps", "cmake", "project"):
        parser.add_argument(name)
    ARGS = parser.parse_args(sys.argv[1:at])
    ARGS.program = sys.argv[at + 1:]
    unittest.main(argv=[sys.argv[0]])
