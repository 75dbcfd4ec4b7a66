"""Run inside gdb (gdb -batch -x gdb_next.py PROGRAM): steps through main
with "next" from its first line to its end, and writes each stop to the
file that $DERET_TRACE names, as JSON: the line, each variable of the
blocks in scope there up to main's own, with its value as gdb prints it
(its pretty-printers applied, std::string's among them) and the line of its
declaration, what std::cout holds and has not yet written (glibc's buffer
for stdout, from _IO_write_base to _IO_write_ptr), and what the program
wrote since the stop before.  The program's standard output and error are
a terminal of this script's own, so that stdout is line-buffered, as at a
console (raw, so that its line ends reach it as written); its input is the
null device."""

import json
import os
import sys

import gdb

sys.dont_write_bytecode = True  # nothing left beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gdb_terminal import held, name as terminal, written  # noqa: E402 (beside this script)

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("break main")
gdb.execute(f"set inferior-tty {terminal}")
gdb.execute("run </dev/null")

stops = []
while gdb.selected_inferior().pid:
    frame = gdb.selected_frame()
    if frame.name() != "main":
        break
    variables = {}
    block = frame.block()
    while block is not None:
        for symbol in block:
            if symbol.is_variable and symbol.name not in variables:
                variables[symbol.name] = [frame.read_var(symbol).format_string(), symbol.line]
        if block.function is not None:
            break
        block = block.superblock
    stops.append({"line": frame.find_sal().line, "variables": variables, "held": held(), "written": written()})
    gdb.execute("next", to_string=True)
with open(os.environ["DERET_TRACE"], "w", encoding="utf-8") as file:
    json.dump(stops, file)
