#!/usr/bin/env python3
"""Gives the web build's module a call at each statement of main, and the
build the table that says where each call is and where main keeps its
variables, so that the module can be stepped through line by line, as a
debugger's "next" does, from the module itself.

    steps.py compile HOOKS.json -- CLANG ARGS... -o OBJECT -c main.cpp
    steps.py table deret.wasm HOOKS.json STEPS.json

compile stands in front of the compiler (CMake's CXX_COMPILER_LAUNCHER).
It compiles main.cpp to assembly with the same arguments, puts
`call __deret_step(K, frame)` at each statement row (`.loc` with is_stmt)
of main.cpp in main, from the end of its prologue on, before the row's
first instruction (inside the loop, where the row begins one), and
assembles that into OBJECT.  K counts the calls from 0; frame is the wasm local that holds
main's frame base.  HOOKS.json keeps the line of each call and that local.
At -O0 every value lives in a local between two rows, so the value stack is
empty where a call goes.

table reads the linked module's DWARF (before it is optimised and its debug
information stripped) with llvm-dwarfdump, and writes STEPS.json: for each
call its line and its address in the code (one statement row a call, in
order: checked), main's frame base local (checked against HOOKS.json), and
main's local variables, each with its frame offset, its declaration's line
and the address ranges of its scope.
"""

import json
import os
import re
import shutil
import subprocess
import sys

HOOK = "__deret_step"
MAIN = "__original_main"  # main() without parameters, as wasi-libc names it


def instrument(assembly):
    """The assembly with the calls in, the lines of the calls, the frame local."""
    out, lines = [], []
    inside = started = False
    is_stmt = True  # sticky from one .loc to the next, as in DWARF
    main_file = frame = None
    previous = None  # the instruction before, in the prologue
    pending = None  # the line of a call still to be put in
    for line in assembly.split("\n"):
        words = line.split()
        instruction = inside and words and not words[0].startswith((".", "#")) and not words[0].endswith(":")
        # A call goes in before the row's first instruction, but inside a
        # loop that the row begins: a loop's branch back goes to just after
        # its "loop", and must come past the call again.
        if instruction and pending is not None and words[0] not in ("loop", "block"):
            out += [f"\ti32.const\t{len(lines)}", f"\tlocal.get\t{frame}", f"\tcall\t{HOOK}"]
            lines.append(pending)
            pending = None
        out.append(line)
        if line.startswith(f"{MAIN}:"):
            inside = True
            continue
        if not inside:
            continue
        if words == ["end_function"]:
            inside = False
            continue
        if instruction and not started:
            # The frame: the stack pointer less the frame's size, set into a
            # local (the table checks it against DWARF's frame base).
            if frame is None and previous == "i32.sub" and words[0] == "local.set":
                frame = int(words[1])
            previous = words[0]
        loc = re.match(r"\s*\.loc\s+(\d+)\s+(\d+)\s+(\d+)(.*)", line)
        if not loc:
            continue
        number, row, rest = int(loc[1]), int(loc[2]), loc[4]
        main_file = number if main_file is None else main_file
        flag = re.search(r"is_stmt\s+([01])", rest)
        if flag:
            is_stmt = flag[1] == "1"
        started = started or "prologue_end" in rest
        if started and is_stmt and number == main_file:
            if frame is None:
                sys.exit(f"steps.py: no frame base in the prologue of {MAIN}")
            pending = row
    if not lines:
        sys.exit(f"steps.py: no statement found in {MAIN}")
    text = "\n".join(out)
    # The import, and a type for every function defined here: LLVM 14's
    # assembler wants it before the first call, and the compiler declares
    # only the functions defined elsewhere.
    declared = sorted(set(re.findall(r"^\t\.functype\t.*$", text, re.M)))
    declared += [f"\t.functype\t{HOOK} (i32, i32) -> ()", f"\t.import_module\t{HOOK}, deret",
                 f"\t.import_name\t{HOOK}, step"]
    first = text.index("\t.functype")
    return text[:first] + "\n".join(declared) + "\n" + text[first:], lines, frame


def compile_step(hooks, command):
    output = command[command.index("-o") + 1]
    source = command[command.index("-c") + 1]
    assembly = output + ".s"
    to_assembly = list(command)
    to_assembly[command.index("-c")] = "-S"
    to_assembly[command.index("-o") + 1] = assembly
    subprocess.run(to_assembly, check=True)
    with open(assembly, encoding="utf-8") as file:
        text, lines, frame = instrument(file.read())
    stepped = output + ".step.s"
    with open(stepped, "w", encoding="utf-8") as file:
        file.write(text)
    with open(hooks, "w", encoding="utf-8") as file:
        json.dump({"source": os.path.basename(source), "frame": frame, "lines": lines}, file)
    # Assembled for the same target: the warnings and the optimisation are
    # the compiler's, and -g here would describe the assembly itself.
    target = [arg for arg in command[1:] if arg.startswith(("--target=", "--sysroot="))]
    subprocess.run([command[0], *target, "-c", stepped, "-o", output], check=True)


def dwarfdump(*args):
    tool = shutil.which("llvm-dwarfdump-14") or shutil.which("llvm-dwarfdump")
    if not tool:
        sys.exit("steps.py: no llvm-dwarfdump: install llvm-14")
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def table(module, hooks_path, out):
    with open(hooks_path, encoding="utf-8") as file:
        hooks = json.load(file)
    info = dwarfdump("--name=main", "--show-children", module)
    entries = []  # (depth, tag, attributes)
    for match in re.finditer(r"^0x[0-9a-f]+:( *)(DW_TAG_\w+|NULL)\n((?:[ \t]+DW_AT.*\n)*)", info, re.M):
        attrs = dict(re.findall(r"(DW_AT_\w+)\t\((.*)\)", match[3]))
        entries.append((len(match[1]), match[2], attrs))
    if not entries or entries[0][1] != "DW_TAG_subprogram":
        sys.exit(f"steps.py: no DWARF for main in {module}")
    main = entries[0][2]
    low, high = int(main["DW_AT_low_pc"], 16), int(main["DW_AT_high_pc"], 16)
    frame = re.fullmatch(r"DW_OP_WASM_location 0x0 0x([0-9a-f]+), DW_OP_stack_value", main["DW_AT_frame_base"])
    if not frame or int(frame[1], 16) != hooks["frame"]:
        sys.exit(f"steps.py: main's frame base is {main['DW_AT_frame_base']}, the calls pass local {hooks['frame']}")

    variables, scopes = [], []  # scopes: (depth, [low, high]) of the blocks we are in
    for depth, tag, attrs in entries[1:]:
        scopes = [scope for scope in scopes if scope[0] < depth]
        if tag == "DW_TAG_lexical_block":
            start = int(attrs["DW_AT_low_pc"], 16)
            scopes.append((depth, [start, int(attrs["DW_AT_high_pc"], 16)]))
        elif tag == "DW_TAG_variable":
            offset = re.fullmatch(r"DW_OP_fbreg ([+-]\d+)", attrs.get("DW_AT_location", ""))
            kind = re.search(r'"(.*)"', attrs.get("DW_AT_type", ""))
            if not offset or not kind or kind[1] != "int":
                sys.exit(f"steps.py: {attrs.get('DW_AT_name')}: only int variables in main's frame are read")
            variables.append({"name": attrs["DW_AT_name"].strip('"'), "offset": int(offset[1]),
                              "line": int(attrs["DW_AT_decl_line"]), "scope": scopes[-1][1] if scopes else [low, high]})

    rows = []
    started = False
    for line in dwarfdump("--debug-line", module).splitlines():
        row = re.match(r"0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+\d+\s+\d+\s+\d+\s*(.*)", line)
        if not row or not low <= int(row[1], 16) < high:
            continue
        flags = row[3].split()
        started = started or "prologue_end" in flags
        if started and "is_stmt" in flags:
            rows.append([int(row[2]), int(row[1], 16)])
    if [line for line, _ in rows] != hooks["lines"]:
        sys.exit(f"steps.py: the statement rows of main ({[line for line, _ in rows]}) are not the calls' "
                 f"({hooks['lines']})")
    with open(out, "w", encoding="utf-8") as file:
        json.dump({"source": hooks["source"], "steps": rows, "variables": variables}, file)


def main():
    if sys.argv[1:2] == ["compile"] and sys.argv[3:4] == ["--"]:
        compile_step(sys.argv[2], sys.argv[4:])
    elif sys.argv[1:2] == ["table"] and len(sys.argv) == 5:
        table(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
