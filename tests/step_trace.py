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


def in_main(pauses):
    """The pauses in main, as gdb's "next" through main stops: a step goes
    into the program's own functions too, and what was written during a
    call counts toward the next pause in main; each as "next" makes it
    (line, variables, held, written)."""
    kept, written = [], ""
    for pause in pauses:
        written += pause["written"]
        if pause.get("depth", 1) == 1:
            kept.append({"line": pause["line"], "variables": pause["variables"], "held": pause["held"],
                         "written": written})
            written = ""
    return kept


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
    def steps_as_gdb(self, source, steps, program, scratch, unread=None):
        """The module's trace (program, with its table steps) equals gdb's
        through a native build of source; but where gdb has a value for a
        variable that unread names, the module gives its type's name, a
        type it does not read."""
        with open(source, encoding="utf-8") as file:
            text = file.read()
        # The WebAssembly build leaves this block out: blanked, line for line.
        text = re.sub(r"(?ms)^#if defined\(SIGPIPE\).*?^#endif$", lambda m: "\n" * m[0].count("\n"), text)
        copy, native = os.path.join(scratch, "native.cpp"), os.path.join(scratch, "native")
        with open(copy, "w", encoding="utf-8") as file:
            file.write(text)
        subprocess.run(["clang++", "-std=c++17", "-O0", "-g", "-fstandalone-debug", "-o", native, copy],
                       check=True, timeout=TIMEOUT)
        gdb_trace, module_trace = os.path.join(scratch, "gdb.json"), os.path.join(scratch, "module.json")
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers", "gdb_next.py")
        # Both programs write to a terminal, as at a console, so that both
        # C libraries buffer standard output by line (gdb_next.py opens its own).
        ran = subprocess.run(["gdb", "-q", "-batch", "-nx", "-x", helper, native], capture_output=True,
                             text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT,
                             env=dict(os.environ, DERET_TRACE=gdb_trace))
        self.assertTrue(os.path.exists(gdb_trace), ran.stdout + ran.stderr)
        with terminal() as tty:
            ran = subprocess.run([*program[:-1], "--trace", steps or ARGS.steps, module_trace, program[-1]], input=b"\n",
                                 stdout=tty.slave, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        with open(gdb_trace, encoding="utf-8") as file:
            gdb_stops = json.load(file)
        with open(module_trace, encoding="utf-8") as file:
            module_stops = in_main(json.load(file))
        if steps is None:  # a program the page compiled itself: its variables as it shows them
            names = [variable["name"] for variable in module_stops[0]["variables"]]
        else:
            with open(steps, encoding="utf-8") as file:
                names = [variable["name"] for variable in json.load(file)["variables"]]
        want = expected(gdb_stops, names)
        for stop in want:
            stop["variables"] = [{"name": v["name"], "reason": "type", "type": unread[v["name"]]}
                                 if "value" in v and v["name"] in (unread or {}) else v for v in stop["variables"]]
        self.assertEqual([stop["line"] for stop in module_stops], [stop["line"] for stop in want])
        for number, (got, wanted) in enumerate(zip(module_stops, want), 1):
            self.assertEqual(got, wanted, f"pause {number}, before line {wanted['line']}")
        # The page's trace table, saved as CSV (step-page.mjs writes it beside
        # its trace), read back: a row for each of gdb's stops.
        saved = module_trace[:-len(".json")] + ".csv"
        if os.path.exists(saved):
            with open(saved, encoding="utf-8-sig", newline="") as file:
                rows = list(csv.reader(file, strict=True))
            if rows[0][2:4] == ["Function", "Depth"]:  # a program with functions: main's rows and columns
                keep = [n for n, name in enumerate(rows[0]) if n not in (2, 3) and ("::" not in name or n >= len(rows[0]) - 2)]
                rows = [[row[n] for n in keep] for row in rows[:1] + [row for row in rows[1:] if row[3] == "1"]]
                rows[1:] = [[str(number), *row[1:]] for number, row in enumerate(rows[1:], 1)]  # numbered as in main
            self.assertEqual(rows[0], ["Pause", "Line", *names, "Written since the pause before", "Held by std::cout"])
            reasons = {"declaration": "not declared yet", "scope": "not in scope here"}
            self.assertEqual(rows[1:], [
                [str(number), str(stop["line"]),
                 *(v["value"] if "value" in v else f'{v["type"]} (a type the page does not show)' if "type" in v
                   else reasons[v["reason"]] for v in stop["variables"]),
                 stop["written"], stop["held"]] for number, stop in enumerate(want, 1)])
        return module_stops

    def built(self, text, scratch):
        """The module (or the page) of a main.cpp of the given text, built as
        the web build builds it, from that main.cpp alone: the program to run
        and its table."""
        built = os.path.basename(ARGS.program[-1])
        copy, build = os.path.join(scratch, "main.cpp"), os.path.join(scratch, "build")
        with open(copy, "w", encoding="utf-8") as file:
            file.write(text)
        for command in ([ARGS.cmake, "-S", ARGS.project, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                         "-DCMAKE_BUILD_TYPE=Release", f"-DDERET_MAIN={copy}",
                         f"--toolchain={ARGS.project}/cmake/wasm32-wasi.cmake"],
                        [ARGS.cmake, "--build", build, "--target", "page" if built.endswith(".html") else "deret"]):
            made = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                  timeout=TIMEOUT)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        return copy, os.path.join(build, "steps.json"), [*ARGS.program[:-1], os.path.join(build, built)]

    def test_the_module_steps_as_gdb_does(self):
        with tempfile.TemporaryDirectory() as scratch:
            stops = self.steps_as_gdb(ARGS.source, ARGS.steps, ARGS.program, scratch)
        self.assertEqual([variable["name"] for variable in stops[0]["variables"]], ["step", "total", "done", "index"])
        self.assertEqual(len(stops), 105)
        self.assertEqual(stops[-1], {"line": 50, "variables": [
            {"name": "step", "value": "10"}, {"name": "total", "value": "45"}, {"name": "done", "value": "10"},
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
        with open(ARGS.source, encoding="utf-8") as file:
            text = file.read()
        for old, new in CHANGES:
            self.assertIn(old, text)
            text = text.replace(old, new)
        with tempfile.TemporaryDirectory() as scratch:
            stops = self.steps_as_gdb(*self.built(text, scratch), scratch)
        # three lines further down; four rounds from 3, of four lines each
        # (one pause at the line with two statements), then three
        self.assertEqual([stop["line"] for stop in stops[:9]], [21, 22, 24, 25, 26, 29, 31, 32, 33])
        self.assertEqual(len(stops), 6 + 4 * 4 + 4 + 1 + 3 * 4 + 1 + 4)
        self.assertEqual([(stop["line"], stop["variables"][2]) for stop in stops[-6:-3]],
                         [(40, {"name": "done", "value": "4"}), (49, {"name": "done", "value": "4"}),
                          (50, {"name": "done", "value": "0"})])
        after_while = next(stop for stop in stops if stop["line"] == 35)  # std::endl after the loop
        self.assertEqual(after_while["variables"], [
            {"name": "step", "value": "7"}, {"name": "total", "value": "22"}, {"name": "done", "value": "4"},
            {"name": "index", "reason": "scope"}])
        self.assertEqual(stops[-1]["variables"][:2], [{"name": "step", "value": "3"}, {"name": "total", "value": "3"}])
        # "\n" wrote the label's line at once, and std::flush each number
        # of the for: nothing is held after them.  The do ... while's
        # numbers wait as in the program.
        self.assertEqual([(stop["line"], stop["held"]) for stop in stops if stop["line"] in (35, 41, 42)],
                         [(35, "0 4 9 15 "), (41, ""), (42, ""), (41, ""), (42, ""), (41, ""), (42, "")])
        self.assertEqual(next(stop for stop in stops if stop["line"] == 38)["held"], "")
        self.assertEqual([stop["written"] for stop in stops[4:6]], ["---------------------------------------------------\n",
                                                                   'Dengan "Loop", while\n'])

    def test_a_first_courses_changes_step_as_gdb_does(self):
        """Changes of web/tests/learner-changes/ that step with Enter as
        their input, each compiled under node as the page compiles it
        (web/tests/compile-changes.mjs, with the file beside the page that
        DERET_COMPILER's compiler.json names) and stepped by the module
        itself: every pause as gdb's "next" gives it."""
        if ARGS.program[-1].endswith(".html"):
            self.skipTest("the page compiles these itself: see the test after")
        described = os.environ.get("DERET_COMPILER")
        self.assertTrue(described, "DERET_COMPILER must name the build's compiler.json")
        changes = os.path.join(ARGS.project, "web", "tests", "learner-changes")
        names = ("loop-bounds", "false-at-start", "while-loop", "long-long", "own-function", "double", "warning")
        with tempfile.TemporaryDirectory() as scratch:
            made = subprocess.run([ARGS.program[0], "--no-warnings",
                                   os.path.join(ARGS.project, "web", "tests", "compile-changes.mjs"), described, scratch,
                                   *(os.path.join(changes, f"{name}.cpp") for name in names)],
                                  capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT * 3)
            self.assertEqual(made.returncode, 0, made.stderr)
            counts = {}
            for name in names:
                with self.subTest(name):
                    program = [*ARGS.program[:-1], os.path.join(scratch, f"{name}.wasm")]
                    stops = self.steps_as_gdb(os.path.join(changes, f"{name}.cpp"), os.path.join(scratch, f"{name}.json"),
                                              program, scratch)
                    counts[name] = len(stops)
        # deret's 105 pauses are 6 before the do ... while, 5 a round of it,
        # 5 between the loops, 4 a round of the for and 4 after it: five
        # rounds and fifteen give 100; a do ... while false from the start
        # runs one round (60); a while in its place tests its condition
        # eleven times (106); a statement that does nothing, the warning's,
        # is no line to pause at (104)
        self.assertEqual(counts, {"loop-bounds": 100, "false-at-start": 60, "while-loop": 106, "long-long": 105,
                                  "own-function": 105, "double": 105, "warning": 104})

    def test_a_learners_change_compiled_in_the_page_steps_as_gdb_does(self):
        """Changes of web/tests/learner-changes/, each in a link to the page,
        which compiles it with the file beside it (DERET_COMPILER names it):
        a function of the learner's, stepped over as gdb's "next" does, and
        doubles, printed as gdb prints them."""
        if not ARGS.program[-1].endswith(".html"):
            self.skipTest("the module alone compiles nothing: this is the page's")
        self.assertTrue(os.environ.get("DERET_COMPILER"), "DERET_COMPILER must name the build's compiler.json")
        changes = os.path.join(ARGS.project, "web", "tests", "learner-changes")
        last = {}
        for name in ("own-function", "double"):
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                source = os.path.join(changes, f"{name}.cpp")
                program = [*ARGS.program[:-1], "--code", source, ARGS.program[-1]]
                stops = self.steps_as_gdb(source, None, program, scratch)
                last[name] = (len(stops), stops[-1]["line"], stops[-1]["variables"][:2])
        self.assertEqual(last, {
            "own-function": (105, 56, [{"name": "step", "value": "10"}, {"name": "total", "value": "285"}]),
            "double": (105, 50, [{"name": "step", "value": "10"}, {"name": "total", "value": "45"}])})

    def test_variables_of_other_types_show_as_gdb_prints_them(self):
        with open(os.path.join(ARGS.project, "web", "tests", "programs", "types.cpp"), encoding="utf-8") as file:
            text = file.read()
        with tempfile.TemporaryDirectory() as scratch:
            stops = self.steps_as_gdb(*self.built(text, scratch), scratch, unread={"ld": "long double"})
        def shown(stop):  # each variable's value, or the type it is not read for, or its reason
            return {v["name"]: v["value"] if "value" in v else v.get("type", v["reason"]) for v in stop["variables"]}
        # Before the loop (pause 25, line 35): each as declared, at its limits.
        self.assertEqual((stops[24]["line"], shown(stops[24])), (35, {
            "i": "-2147483648", "l": "2147483647", "ll": "-9223372036854775808", "u": "4294967295",
            "s": "-32768", "us": "65535", "ull": "18446744073709551615", "c": "97 'a'", "sc": "-61 '\\303'",
            "uc": "200 '\\310'", "b": "true", "f": "0.100000001", "d": "0.10000000000000001", "a": "{1, 2, 3}",
            "zeros": "{0 <repeats 16 times>}", "runs": "{7, 0 <repeats 12 times>, 8}",
            "ten": "{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}", "eleven": "{1, 0 <repeats 11 times>}",
            "grid": "{{0.5, -1, 1e+100}, {0, 0, 0}}", "word": '"deret\\000\\000"',
            "label": '"ab", \'\\000\' <repeats 13 times>', "ld": "long double", "name": '"hi"',
            "text": '"a \\"quoted\\" line\\tthat is longer than eleven"', "n": "declaration"}))
        # After the loop's first round (pause 37, line 36): a line end as a
        # char, the long string cleared, the short one grown.
        self.assertEqual([shown(stops[36])[name] for name in ("c", "b", "f", "d", "a", "word", "name", "text", "n")],
                         ["10 '\\n'", "false", "0.300000012", "0.033333333333333333", "{-1, 2, 3}",
                          '"Aeret\\000\\000"', '"hixxxx"', '""', "1"])
        # After the last round (pause 58, line 35): the short string grown
        # long, its run of x folded; two elements that break the run of zeros.
        self.assertEqual([shown(stops[57])[name] for name in ("i", "c", "f", "zeros", "name")],
                         ["-2147483645", "39 '\\''", "2.70000005", "{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}",
                          '"hi", \'x\' <repeats 12 times>'])
        # At the end: NUL as a char, minus infinity, the long string emptied.
        self.assertEqual((stops[-1]["line"], [shown(stops[-1])[name] for name in ("c", "f", "name", "n")]),
                         (54, ["0 '\\000'", "-inf", '""', "scope"]))
        self.assertEqual(len(stops), 66)


if __name__ == "__main__":
    at = sys.argv.index("--")
    parser = argparse.ArgumentParser(usage=__doc__)
    for name in ("source", "steps", "cmake", "project"):
        parser.add_argument(name)
    ARGS = parser.parse_args(sys.argv[1:at])
    ARGS.program = sys.argv[at + 1:]
    unittest.main(argv=[sys.argv[0]])
