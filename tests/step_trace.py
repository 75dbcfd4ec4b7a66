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


def declared(state, key, line, declared_at, parameter=False):
    """The declared rule for one variable in scope, at a pause of its call
    at the given line: whether it shows its value.  state is the call's
    own: where each of its variables (by key) stands, "before" its
    declaration's line has run, "at" it (paused there and not moved on) or
    "run".  A parameter has its value from the call's first pause."""
    was = state.get(key, "before")
    if parameter or was == "run" or (line != declared_at if was == "at" else line > declared_at):
        state[key] = "run"
        return True
    state[key] = "at" if line == declared_at else "before"
    return False


def expected(stops, names):
    """gdb_next.py's stops, in main alone, as the page must show them: the
    declared rule applied."""
    state = {}
    shown = []
    for stop in stops:
        line, variables = stop["line"], []
        for name in names:
            if name not in stop["variables"]:
                state[name] = "before"
                variables.append({"name": name, "reason": "scope"})
                continue
            value, declared_at = stop["variables"][name]
            if declared(state, name, line, declared_at):
                variables.append({"name": name, "value": value})
            else:
                variables.append({"name": name, "reason": "declaration"})
        shown.append({"line": line, "variables": variables, "held": stop["held"], "written": stop["written"]})
    return shown


def expected_calls(stops):
    """gdb_step.py's stops as the page must show them: the declared rule
    applied to each frame with the state of its own call (gdb_step.py
    numbers the calls), so that each call of a function, and each level of
    a recursion, declares its locals afresh; what the rule needed
    ("call", "declared", "parameter") left out.  A caller's line is the
    line of its call, so a local declared there stays undeclared while the
    call runs."""
    states = {}  # call -> its variables' states, by their place in its list
    shown = []
    for stop in stops:
        frames = []
        for frame in stop["frames"]:
            state = states.setdefault(frame["call"], {})
            variables = []
            for key, variable in enumerate(frame["variables"]):
                if "value" not in variable:  # outside its block here
                    state[key] = "before"
                    variables.append({"name": variable["name"], "reason": variable["reason"]})
                elif declared(state, key, frame["line"], variable["declared"], variable["parameter"]):
                    variables.append({k: variable[k] for k in ("name", "value", "refers") if k in variable})
                else:
                    variables.append({"name": variable["name"], "reason": "declaration"})
            frames.append({"function": frame["function"], "line": frame["line"], "variables": variables})
        pause = {"line": stop["line"], "function": stop["function"], "depth": stop["depth"],
                 "variables": frames[0]["variables"], "frames": frames}
        if "returned" in stop:
            pause["returned"] = stop["returned"]
        pause["held"], pause["written"] = stop["held"], stop["written"]
        shown.append(pause)
    return shown


# A pointer to a place that neither side names shows its address, each
# side's own: "→ ? 0x0001a2b4".
ADDRESS = re.compile(r"\? 0x[0-9a-f]+")
# A block from new whose count the page cannot know (its C library keeps
# only the block's size) is named with at most how many it has room for,
# and shows that many: "new int[≤3] {7, 0, 0}" where gdb's side, which saw
# new asked for one, says "new int {7}".
AT_MOST = re.compile(r"new ([^\[\]{}()]+)\[≤(\d+)\]")
BLOCK = re.compile(r"new ([^\[\]{}()]+?)(?:\[(\d+)\])?(?=[ )]|$)")


def items(text):
    """A braced list's items, split at its own commas; and the rest of the
    text after its closing brace."""
    found, depth, start, quote = [], 0, 1, None
    for at, c in enumerate(text):
        if quote:
            quote = None if c == quote and text[at - 1] != "\\" else quote
        elif c in "\"'":
            quote = c
        elif c in "{(":
            depth += 1
        elif c in "})":
            depth -= 1
            if depth == 0:
                return found + [text[start:at].strip()], text[at + 1:]
        elif c == "," and depth == 1:
            found.append(text[start:at].strip())
            start = at + 1
    return None, text


def as_gdb_says(page, gdb):
    """gdb's value where the page's says the same but for what the page
    cannot know: an unknown place's address, and a block's count, where
    it says [≤N] for gdb's [K] (K ≤ N, "new T" for one) and shows N values
    of which gdb's K are the first; otherwise the page's value."""
    if ADDRESS.sub("?", page) == ADDRESS.sub("?", gdb):
        return gdb
    told = list(BLOCK.finditer(gdb))
    at, written = 0, ""
    for number, most in enumerate(AT_MOST.finditer(page)):
        if most.start() < at or number >= len(told) or told[number][1] != most[1]:
            return page  # (a block within a block's values is not told apart)
        count = int(told[number][2] or 1)
        if count > int(most[2]):
            return page
        written += page[at:most.start()] + told[number][0]
        at = most.end()
        if page.startswith(" {", at):
            values, after = items(page[at + 1:])
            if values is None or len(values) < count:
                return page
            one = values[0] if values[0].startswith("{") else "{" + values[0] + "}"
            written += " " + (one if count == 1 else "{" + ", ".join(values[:count]) + "}")
            at = len(page) - len(after)
    written += page[at:]
    return gdb if ADDRESS.sub("?", written) == ADDRESS.sub("?", gdb) else page


def reconciled(page, gdb):
    """The page's pause with each value (and place a reference refers to)
    that as_gdb_says() finds the same as gdb's written as gdb's."""
    if isinstance(page, dict) and isinstance(gdb, dict):
        return {key: as_gdb_says(value, gdb[key]) if key in ("value", "refers") and isinstance(value, str)
                and isinstance(gdb.get(key), str) else reconciled(value, gdb.get(key)) for key, value in page.items()}
    if isinstance(page, list) and isinstance(gdb, list):
        return [reconciled(p, g) for p, g in zip(page, gdb)] + page[len(gdb):]
    return page


def outline(pause):
    """A pause in a line of text, to write the expected one out literally:
    each frame, innermost first, as FUNCTION:LINE and its variables, name=value
    (and (→ the place) that a reference refers to) or name<reason>, then what
    returned."""
    def variable(v):
        if "value" not in v:
            return f"{v['name']}<{v['reason']}>"
        return f"{v['name']}={v['value']}" + (f" (→ {v['refers']})" if "refers" in v else "")
    text = " | ".join(f"{frame['function']}:{frame['line']} " + "; ".join(map(variable, frame["variables"]))
                      for frame in pause["frames"])
    if "returned" in pause:
        returned = pause["returned"]
        text += f" <- {returned['function']}" + (f" returned {returned['value']}" if "value" in returned else "")
    return text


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

# The programs of web/tests/first-course/: how many pauses each makes, and
# some of them written out (outline()), by number: (line, function, depth,
# the frames, innermost first, and what returned).  Among them: a call in
# the middle of a line of cout (kuadrat 7); the deepest call of a recursion,
# at its "}", and each level returning into the "}" of the one above
# (faktorial 11, 12), and four returning in one step (21); references and
# pointers to variables and to elements, after a swap (tukar); one past an
# array's end (pointer-array 16); an array as a parameter, three calls deep
# (jumlah-array 19); a vector after push_back, a reference to it, a string
# returned (vector-string); "this", a nested field and a struct by value
# (titik-garis); blocks from new, and pointers left at blocks given back
# (memori-new 15, 17).
FIRST_COURSE = {
    "kuadrat": (25, {
        4: (7, "kuadrat", 2,
            "kuadrat:7 bilangan=1; hasil<declaration> | "
            "main:15 total=0; i=1"),
        7: (7, "kuadrat", 2,
            "kuadrat:7 bilangan=1; hasil<declaration> | "
            "main:16 total=1; i=1"),
        9: (14, "main", 1,
            "main:14 total=1; i=1 <- kuadrat returned 1"),
        24: (18, "main", 1,
            "main:18 total=14; i<scope>"),
    }),
    "faktorial": (21, {
        9: (7, "faktorial", 5,
            "faktorial:7 n=1 | "
            "faktorial:10 n=2 | "
            "faktorial:10 n=3 | "
            "faktorial:10 n=4 | "
            "main:22 n=4; hasil<declaration>"),
        11: (11, "faktorial", 5,
            "faktorial:11 n=1 | "
            "faktorial:10 n=2 | "
            "faktorial:10 n=3 | "
            "faktorial:10 n=4 | "
            "main:22 n=4; hasil<declaration>"),
        12: (11, "faktorial", 4,
            "faktorial:11 n=2 | "
            "faktorial:10 n=3 | "
            "faktorial:10 n=4 | "
            "main:22 n=4; hasil<declaration> <- faktorial returned 1"),
        15: (23, "main", 1,
            "main:23 n=4; hasil=24 <- faktorial returned 24"),
        20: (16, "jumlahDeret", 5,
            "jumlahDeret:16 n=0 | "
            "jumlahDeret:16 n=1 | "
            "jumlahDeret:16 n=2 | "
            "jumlahDeret:16 n=3 | "
            "main:24 n=4; hasil=24"),
        21: (25, "main", 1,
            "main:25 n=4; hasil=24 <- jumlahDeret returned 6"),
    }),
    "tukar": (22, {
        5: (8, "tukar", 2,
            "tukar:8 a=5 (→ x); b=9 (→ y); sementara=5 | "
            "main:24 x=5; y=9; angka<declaration>"),
        8: (25, "main", 1,
            "main:25 x=9; y=5; angka<declaration> <- tukar"),
        13: (18, "tukarPointer", 2,
            "tukarPointer:18 a=→ x; b=→ y; sementara=9 | "
            "main:26 x=5; y=9; angka<declaration>"),
        20: (10, "tukar", 2,
            "tukar:10 a=3 (→ angka[0]); b=1 (→ angka[2]); sementara=1 | "
            "main:29 x=5; y=9; angka={3, 2, 1}"),
    }),
    "pointer-array": (23, {
        3: (8, "main", 1,
            "main:8 angka={10, 20, 30, 40}; p=→ angka[0]; jumlah<declaration>; terakhir<declaration>; "
            "kosong<declaration>"),
        16: (9, "main", 1,
            "main:9 angka={10, 20, 30, 40}; p=→ angka[4]; jumlah=100; terakhir<declaration>; kosong<declaration>"),
        21: (17, "main", 1,
            "main:17 angka={10, 20, 30, 40}; p=→ angka[4]; jumlah=100; terakhir=→ angka[3]; kosong=nullptr"),
    }),
    "jumlah-array": (32, {
        3: (7, "jumlah", 2,
            "jumlah:7 angka=→ nilai[0]; n=5; total<declaration>; i<scope> | "
            "main:22 nilai={80, 75, 90, 65, 86}; hasil<declaration>"),
        19: (7, "jumlah", 3,
            "jumlah:7 angka=→ nilai[0]; n=5; total<declaration>; i<scope> | "
            "rataRata:16 angka=→ nilai[0]; n=5 | "
            "main:24 nilai={80, 75, 90, 65, 86}; hasil=396"),
        32: (25, "main", 1,
            "main:25 nilai={80, 75, 90, 65, 86}; hasil=396 <- rataRata returned 79.200000000000003"),
    }),
    "vector-string": (36, {
        4: (24, "main", 1,
            "main:24 angka={1}; nama<declaration>; kota<declaration>; i=1; i<scope>"),
        12: (9, "jumlahIsi", 2,
            "jumlahIsi:9 data={1, 4, 9, 16} (→ angka); total<declaration>; i<scope> | "
            "main:27 angka={1, 4, 9, 16}; nama<declaration>; kota<declaration>; i<scope>; i<scope>"),
        27: (31, "main", 1,
            'main:31 angka={1, 4, 9, 16}; nama="Budi Santoso"; kota<declaration>; i<scope>; '
            'i<scope> <- sapa returned "Halo, Budi Santoso!"'),
        30: (34, "main", 1,
            'main:34 angka={1, 4, 9, 16}; nama="Budi Santoso"; kota={"Bandung", "Medan"}; i<scope>; '
            "i<declaration>"),
    }),
    "titik-garis": (28, {
        4: (8, "Titik::geser", 2,
            "Titik::geser:8 this=→ titik[0]; dx=1; dy=1 | "
            "main:26 titik={{x = 1, y = 2}, {x = 3, y = 4}, {x = 5, y = 6}}; garis<declaration>; p<declaration>; "
            "py<declaration>; i=0"),
        20: (8, "Titik::geser", 2,
            "Titik::geser:8 this=→ garis.akhir; dx=2; dy=0 | "
            "main:29 titik={{x = 2, y = 3}, {x = 4, y = 5}, {x = 6, y = 7}}; "
            "garis={awal = {x = 2, y = 3}, akhir = {x = 6, y = 2}}; p<declaration>; py<declaration>; i<scope>"),
        25: (32, "main", 1,
            "main:32 titik={{x = 2, y = 3}, {x = 4, y = 5}, {x = 6, y = 7}}; "
            "garis={awal = {x = 2, y = 3}, akhir = {x = 8, y = 2}}; p=→ titik[1]; py=→ garis.awal.y; i<scope>"),
        26: (19, "panjangDatar", 2,
            "panjangDatar:19 g={awal = {x = 2, y = 3}, akhir = {x = 8, y = 2}} | "
            "main:32 titik={{x = 2, y = 3}, {x = 4, y = 5}, {x = 6, y = 7}}; "
            "garis={awal = {x = 2, y = 3}, akhir = {x = 8, y = 2}}; p=→ titik[1]; py=→ garis.awal.y; i<scope>"),
    }),
    "batas-cin": (22, {
        6: (11, "main", 1,
            "main:11 n=3; jumlah=0; i=1; bilangan<declaration>"),
        9: (14, "main", 1,
            "main:14 n=3; jumlah=0; i=1; bilangan=4"),
        20: (10, "main", 1,
            "main:10 n=3; jumlah=21; i=3; bilangan<scope>"),
        22: (17, "main", 1,
            "main:17 n=3; jumlah=21; i<scope>; bilangan<scope>"),
    }),
    "memori-new": (18, {
        11: (12, "main", 1,
            "main:12 banyak=3; p=→ new int[3] {10, 20, 30}; kedua=→ (new int[3])[1]; satu<declaration>; i<scope>"),
        13: (14, "main", 1,
            "main:14 banyak=3; p=→ new int[3] {10, 20, 30}; kedua=→ (new int[3])[1]; satu=→ new int {7}; "
            "i<scope>"),
        15: (16, "main", 1,
            "main:16 banyak=3; p=→ new int[3] {10, 20, 30}; kedua=→ (new int[3])[1]; satu=→ ?; "
            "i<scope>"),
        17: (18, "main", 1,
            "main:18 banyak=3; p=→ ?; kedua=→ ?; satu=nullptr; i<scope>"),
    }),
}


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

    def gdb_steps(self, source, given, scratch):
        """gdb's "step" through a native build of source, into each of its
        own functions (tests/helpers/gdb_step.py), the file given (or
        nothing) as its standard input: its stops.  Without exceptions, as
        the page compiles: a call that may throw ends its line with a jump
        of its own, and gdb would stop at the "}" of a loop after it."""
        native, trace = os.path.join(scratch, "native"), os.path.join(scratch, "gdb.json")
        subprocess.run(["clang++", "-std=c++17", "-O0", "-g", "-fno-exceptions", "-fstandalone-debug", "-o", native,
                        source], check=True, timeout=TIMEOUT)
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers", "gdb_step.py")
        env = {name: value for name, value in os.environ.items() if name != "DERET_INPUT"}
        env["DERET_TRACE"] = trace
        if given:
            env["DERET_INPUT"] = given
        ran = subprocess.run(["gdb", "-q", "-batch", "-nx", "-x", helper, native], capture_output=True, text=True,
                             stdin=subprocess.DEVNULL, timeout=TIMEOUT, env=env)
        self.assertTrue(os.path.exists(trace), ran.stdout + ran.stderr)
        with open(trace, encoding="utf-8") as file:
            return json.load(file)

    def test_first_course_programs_step_into_their_functions_as_gdb_does(self):
        """The programs of web/tests/first-course/, each compiled under node
        as the page compiles it (compile-changes.mjs) and stepped by the
        module into every function of its own, with NAME.in as its input
        or a line end: every pause as gdb's "step" gives it through a
        native build, its line, function and depth, and each frame's
        function, line and variables, the declared rule applied to each
        call; what returned, what std::cout holds and what was written;
        where the page cannot know what gdb does, an unknown place's
        address and a block's count, as_gdb_says() what it may say.
        Some pauses of each are written out here besides (FIRST_COURSE),
        so that a fault of both sides alike shows too; gdb's are checked
        against them before the module runs."""
        if ARGS.program[-1].endswith(".html"):
            self.skipTest("the module's own trace: the page compiles these itself")
        described = os.environ.get("DERET_COMPILER")
        self.assertTrue(described, "DERET_COMPILER must name the build's compiler.json")
        self.maxDiff = None  # a pause's frames, whole
        folder = os.path.join(ARGS.project, "web", "tests", "first-course")
        keys = ("line", "function", "depth", "variables", "frames", "returned", "held", "written")
        for name, (count, pauses) in FIRST_COURSE.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                source, given = os.path.join(folder, f"{name}.cpp"), os.path.join(folder, f"{name}.in")
                given = given if os.path.exists(given) else None
                want = expected_calls(self.gdb_steps(source, given, scratch))
                self.assertEqual(len(want), count, "gdb's pauses")
                for number, pause in pauses.items():
                    got = want[number - 1]
                    self.assertEqual((got["line"], got["function"], got["depth"], ADDRESS.sub("?", outline(got))),
                                     pause, f"gdb's pause {number}")
                made = subprocess.run([ARGS.program[0], "--no-warnings",
                                       os.path.join(ARGS.project, "web", "tests", "compile-changes.mjs"), described,
                                       scratch, source],
                                      capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT)
                self.assertEqual(made.returncode, 0, made.stderr)
                trace = os.path.join(scratch, "module.json")
                if given:
                    with open(given, "rb") as file:
                        typed = file.read()
                else:
                    typed = b"\n"
                with terminal() as tty:
                    ran = subprocess.run([*ARGS.program[:-1], "--trace", os.path.join(scratch, f"{name}.json"), trace,
                                          os.path.join(scratch, f"{name}.wasm")], input=typed,
                                         stdout=tty.slave, stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(ran.returncode, 0, ran.stderr)
                with open(trace, encoding="utf-8") as file:
                    stops = [{key: stop[key] for key in keys if key in stop} for stop in json.load(file)]
                self.assertEqual([(stop["line"], stop.get("function"), stop.get("depth")) for stop in stops],
                                 [(stop["line"], stop["function"], stop["depth"]) for stop in want])
                for number, (got, wanted) in enumerate(zip(stops, want), 1):
                    self.assertEqual(reconciled(got, wanted), wanted, f"pause {number}, before line {wanted['line']}")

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
    # -k PATTERN, as unittest takes it, runs only the tests it matches
    parser.add_argument("-k", dest="patterns", action="append", default=[])
    for name in ("source", "steps", "cmake", "project"):
        parser.add_argument(name)
    ARGS = parser.parse_args(sys.argv[1:at])
    ARGS.program = sys.argv[at + 1:]
    unittest.main(argv=[sys.argv[0], *(option for pattern in ARGS.patterns for option in ("-k", pattern))])
