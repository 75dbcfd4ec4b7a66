"""Run inside gdb (gdb -batch -x gdb_next.py PROGRAM): steps through main
with "next" from its first line to its end, and writes each stop to the
file that $DERET_TRACE names, as JSON: the line, and each variable of the
blocks in scope there up to main's own, with its value and the line of its
declaration."""

import json
import os

import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("break main")
gdb.execute("run </dev/null >/dev/null")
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
                variables[symbol.name] = [int(frame.read_var(symbol)), symbol.line]
        if block.function is not None:
            break
        block = block.superblock
    stops.append({"line": frame.find_sal().line, "variables": variables})
    gdb.execute("next", to_string=True)
with open(os.environ["DERET_TRACE"], "w", encoding="utf-8") as file:
    json.dump(stops, file)
