"""Run inside gdb (gdb -batch -x gdb_step.py PROGRAM): steps through the
program with "step" from main's first line to its end, into every function
of the program's own file, the standard library's headers skipped, and
writes each stop to the file that $DERET_TRACE names, as JSON, a pause as
the page makes it:

    {"line", "function", "depth", "variables", "frames", "returned"?, "held", "written"}

The frames are the calls of the program's own functions, innermost first,
main last; each has its function (its name as the frame gives it, a member
qualified: "Titik::geser"), its line (a caller's is the line of its call),
and every parameter and local of the function: its parameters in order,
then its locals as DWARF lists them, each block's after the block's own.
Each variable has, beside what the page shows ("value", and "refers" for a
reference, or "reason": "scope" outside its block), what the page's rule of
declaration needs: "declared", its declaration's line, and "parameter".
Each frame has "call", a number of its own for each call, main's 0.

Values are as gdb prints them (its pretty-printers applied) for scalars,
arrays, structs and std::string; a std::vector as the array of its
elements that its pretty-printer's children make ({1, 2}, {} when empty);
a pointer as the place of its type that it points to, found among the
variables of every frame, their elements and fields ("→ angka[2]",
"→ garis.awal.y", one past an array's end "→ angka[4]"), or in a block
from new, which is named by the pointer's type and the count new asked
room for, with its values where the pointer is at its start ("→ new
int[3] {10, 20, 30}", "→ (new int[3])[1]", "→ new int {7}"; operator new
and delete are watched for them); "nullptr"; or "→ ? 0x5555..." for
anywhere else, a block given back among them; a reference as the value it
refers to, and in "refers" the place, named as a pointer names it ("x",
"angka[0]", "? 0x5555...").

"returned" is on the first stop after a call of the program's own
returned: its function and, unless it returns void, the value, which a
finish breakpoint at the call's return reads as "finish" does.

What std::cout holds and what the program wrote since the stop before are
read as gdb_next.py reads them: standard output and error a raw terminal of
this script's own.  Standard input is the file $DERET_INPUT names, or the
null device."""

import json
import os
import re
import shlex
import sys

import gdb

sys.dont_write_bytecode = True  # nothing left beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gdb_terminal import held, name as terminal, written  # noqa: E402 (beside this script)

ELEMENTS = 200  # gdb's "print elements": no more of a vector is read
PLACES = 4096  # elements of one array named at most, for pointers


gdb.execute("set pagination off")
gdb.execute("set confirm off")
# "step" goes into no function of the standard library's headers, however
# deep their folder: a "*" stands for one name, never a "/".
for deeper in range(6):
    gdb.execute("skip -gfi /usr/include/" + "/".join(["*"] * (deeper + 1)), to_string=True)
gdb.execute("break main", to_string=True)
gdb.execute(f"set inferior-tty {terminal}")
gdb.execute(f"run < {shlex.quote(os.environ.get('DERET_INPUT', '/dev/null'))}", to_string=True)
OWN = gdb.selected_frame().function().symtab.fullname()

SCALARS = {gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_BOOL, gdb.TYPE_CODE_FLT, gdb.TYPE_CODE_ENUM}
REFERENCES = {gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF}
STRUCTS = {gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION}


def kind(type):
    """What the type is of the standard library's: "vector", "string", or None."""
    type = type.strip_typedefs().unqualified()
    if type.code != gdb.TYPE_CODE_STRUCT or not type.name:
        return None
    if type.name.startswith("std::vector<"):
        return "vector"
    if type.name.startswith(("std::__cxx11::basic_string<", "std::basic_string<")):
        return "string"
    return None


def plain(type):
    """Whether gdb's own print of a value of the type is the page's form:
    no pointer, reference or vector anywhere in it."""
    type = type.strip_typedefs()
    if type.code in SCALARS:
        return True
    if type.code == gdb.TYPE_CODE_ARRAY:
        return plain(type.target())
    if type.code in STRUCTS:
        if kind(type):
            return kind(type) == "string"
        return all(plain(field.type) for field in type.fields() if not is_static(field))
    return False


def is_static(field):
    return not hasattr(field, "bitpos")


def elements(vector, most=ELEMENTS):
    """A vector's elements, as its pretty-printer's children give them: at
    most so many."""
    children = gdb.default_visualizer(vector).children()
    found = []
    for _, child in children:
        if len(found) == most:
            break
        found.append(child)
    return found


def array(address, type, count, one=False):
    """The count values of the type from the address on, as an array; or
    one as itself, where one says so."""
    pointer = gdb.Value(address).cast(type.pointer())
    return pointer.dereference() if one and count == 1 else pointer.cast(type.array(count - 1).pointer()).dereference()


def type_key(type):
    return str(type.strip_typedefs().unqualified())


class Places:
    """Every place that a pointer can point to, of every frame of the
    program's own: each variable, each element of its arrays and vectors and
    each field of its structs, and one past each array's end; then the
    blocks from new."""

    def __init__(self, frames):
        self.at = {}  # address -> [(rank, nesting, type, name)]
        for frame in frames:
            for symbol, value in in_scope(frame):
                if value.type.strip_typedefs().code not in REFERENCES:
                    self.add(value, symbol.name, 0)

    def add(self, value, name, nesting):
        if value.address is None:
            return
        address, type = int(value.address), value.type.strip_typedefs()
        self.at.setdefault(address, []).append((0, nesting, type_key(type), name))
        if type.code == gdb.TYPE_CODE_ARRAY:
            low, high = type.range()
            count = high - low + 1
            for index in range(min(count, PLACES)):
                self.add(value[index], f"{name}[{index}]", nesting + 1)
            element = type.target()
            self.at.setdefault(address + count * element.sizeof, []).append(
                (1, nesting + 1, type_key(element), f"{name}[{count}]"))
        elif kind(type) == "vector":
            try:
                found = elements(value)
            except gdb.error:  # a vector not yet made: nothing in it to point to
                found = []
            for index, element in enumerate(found):
                self.add(element, f"{name}[{index}]", nesting + 1)
        elif type.code in STRUCTS and not kind(type):
            for field in type.fields():
                if not is_static(field) and not field.is_base_class and field.name:
                    self.add(value[field.name], f"{name}.{field.name}", nesting + 1)

    def name(self, address, type):
        """The place at the address of the type (any, for void): the one
        nearest its outermost variable, one past an array's end last; or in
        a block from new.  (name, block): block, where it is a block's
        first element, (its address, element type, count); or None."""
        found = [place for place in self.at.get(address, ())
                 if type.strip_typedefs().code == gdb.TYPE_CODE_VOID or place[2] == type_key(type)]
        if found:
            return min(found)[3], None
        return heap.name(address, type)


class Heap:
    """The blocks that operator new gave and delete has not taken back."""

    # Where operator new finds its size and leaves its result, and where
    # operator delete finds the block.
    REGISTERS = {"i386:x86-64": ("$rdi", "$rax"), "aarch64": ("$x0", "$x0")}

    def __init__(self):
        self.blocks = {}  # address -> bytes
        machine = gdb.selected_frame().architecture().name()
        if machine not in self.REGISTERS:  # no blocks known: a pointer into one is "→ ?"
            return
        self.argument, self.result = self.REGISTERS[machine]
        for name in ("operator new", "operator new[]"):
            New(name)
        for name in ("operator delete", "operator delete[]"):
            Delete(name)

    def name(self, address, type):
        """The block's element, of the pointer's type, that the address is
        of, or one past the block's end (a block's start before another's
        end): "new int[3]" at the first of three, "(new int[3])[1]", "new
        Titik" at a block of one; (name, block) as Places.name() gives it."""
        size = type.strip_typedefs().sizeof
        if type.strip_typedefs().code == gdb.TYPE_CODE_VOID or not size:
            return None
        named = re.sub(r"\bstd::__\w+::", "std::", str(type.unqualified()))  # the C++ library's own namespace
        for past in (False, True):
            for start, room in self.blocks.items():
                offset, count = address - start, room // size
                if (offset == room if past else 0 <= offset < room) and offset % size == 0:
                    block = f"new {named}" + (f"[{count}]" if room != size else "")
                    if offset:
                        return f"({block})[{offset // size}]", None
                    return block, (start, type, count)
        return None


class New(gdb.Breakpoint):
    """operator new entered: the size asked for, kept until it returns."""

    def __init__(self, location):
        super().__init__(location, internal=True)
        self.silent = True

    def stop(self):
        size = int(gdb.parse_and_eval(heap.argument))
        Given(gdb.newest_frame(), size)
        return False


class Given(gdb.FinishBreakpoint):
    """operator new returned: the block it gave, of the size asked for."""

    def __init__(self, frame, size):
        super().__init__(frame, internal=True)
        self.silent = True
        self.size = size

    def stop(self):
        heap.blocks[int(gdb.parse_and_eval(heap.result))] = self.size
        spent.append(self)
        return False


class Delete(gdb.Breakpoint):
    """operator delete entered: the block given back."""

    def __init__(self, location):
        super().__init__(location, internal=True)
        self.silent = True

    def stop(self):
        heap.blocks.pop(int(gdb.parse_and_eval(heap.argument)), None)
        return False


BLOCKS = 10  # blocks from new whose values one value shows


def form(value, places, showing=None):
    """The page's form of a value (see the top).  showing: the blocks from
    new whose values are being shown on the way here, and how many were."""
    showing = showing if showing is not None else {"blocks": set(), "shown": 0}
    type = value.type.strip_typedefs()
    if type.code in REFERENCES:
        return form(value.referenced_value(), places, showing)
    if type.code == gdb.TYPE_CODE_PTR and type.target().strip_typedefs().code != gdb.TYPE_CODE_FUNC:
        address = int(value)
        if address == 0:
            return "nullptr"
        found = places.name(address, type.target())
        if found is None:
            return f"→ ? 0x{address:08x}"
        name, block = found
        if block is None:
            return f"→ {name}"
        if address in showing["blocks"] or showing["shown"] >= BLOCKS:
            return f"→ {name} {{...}}"
        showing["blocks"].add(address)
        showing["shown"] += 1
        try:
            shown = form(array(*block, one=True), places, showing)
        finally:
            showing["blocks"].discard(address)
        return f"→ {name} " + (shown if shown.startswith("{") else f"{{{shown}}}")
    if kind(type) == "vector":
        found = elements(value, most=ELEMENTS + 1)
        if found and plain(found[0].type):  # gdb's print of an array of them, runs folded
            return array(int(found[0].address), found[0].type, len(elements(value, most=PLACES))).format_string()
        return "{" + ", ".join(form(element, places, showing) for element in found[:ELEMENTS]) + "}"
    if plain(type):
        return value.format_string()
    if type.code == gdb.TYPE_CODE_ARRAY:
        low, high = type.range()
        return "{" + ", ".join(form(value[index], places, showing) for index in range(low, high + 1)) + "}"
    if type.code in STRUCTS:
        return "{" + ", ".join(f"{field.name} = {form(value[field.name], places, showing)}"
                               for field in type.fields() if not is_static(field) and field.name) + "}"
    return value.format_string()


def own(frame):
    function = frame.function()
    return function is not None and function.symtab is not None and function.symtab.fullname() == OWN


def chain():
    """The frames of the program's own functions, innermost first, up to
    main; None once main has returned."""
    frames, frame = [], gdb.newest_frame()
    while frame is not None:
        if own(frame):
            frames.append(frame)
            if frame.name() == "main":
                return frames
        frame = frame.older()
    return None


def outermost(frame):
    block = frame.block()
    while block.function is None:
        block = block.superblock
    return block


declared = {}  # the function's outermost block's start -> [(symbol, block's start and end)]


def declarations(frame):
    """Every parameter and local of the frame's function, as DWARF lists
    them: its parameters, its own locals, then each block's in turn, in
    the order of their code."""
    top = outermost(frame)
    if top.start in declared:
        return declared[top.start]
    children, seen = {}, set()
    for pc in range(top.start, top.end):
        block = gdb.block_for_pc(pc)
        while block is not None and (block.start, block.end) not in seen and block.function is None:
            seen.add((block.start, block.end))
            children.setdefault((block.superblock.start, block.superblock.end), []).append(block)
            block = block.superblock

    def address(symbol):
        try:
            return -int(symbol.value(frame).address)
        except (gdb.error, TypeError):
            return 0

    listed = []

    def walk(block, symbols):
        listed.extend((symbol, (block.start, block.end)) for symbol in symbols)
        for child in sorted(children.get((block.start, block.end), []), key=lambda b: (b.start, b.end)):
            walk(child, sorted((s for s in child if s.is_variable or s.is_argument),
                               key=lambda s: (s.line, address(s))))

    walk(top, [s for s in top if s.is_argument] + [s for s in top if s.is_variable])
    declared[top.start] = listed
    return listed


def in_scope(frame):
    """The variables of the blocks in scope at the frame's line, with their
    values: (symbol, value)."""
    blocks, block = set(), frame.block()
    while block is not None:
        blocks.add((block.start, block.end))
        if block.function is not None:
            break
        block = block.superblock
    return [(symbol, frame.read_var(symbol)) for symbol, where in declarations(frame) if where in blocks]


def shown(frame, places):
    values = {symbol: value for symbol, value in in_scope(frame)}
    variables = []
    for symbol, _ in declarations(frame):
        variable = {"name": symbol.name, "declared": symbol.line, "parameter": symbol.is_argument}
        if symbol not in values:
            variable["reason"] = "scope"
        else:
            value = values[symbol]
            try:
                variable["value"] = form(value, places)
                if value.type.strip_typedefs().code in REFERENCES:
                    referred, address = value.referenced_value(), int(value.referenced_value().address)
                    found = places.name(address, referred.type)
                    variable["refers"] = found[0] if found else f"? 0x{address:08x}"
            except gdb.error as error:  # what a variable not yet set up holds
                variable["value"] = f"<{error}>"
        variables.append(variable)
    return variables


class Return(gdb.FinishBreakpoint):
    """The return of one call: what it returned, read as it returns."""

    def __init__(self, frame, call):
        super().__init__(frame, internal=True)
        self.silent = True
        self.call, self.function = call, frame.name()

    def stop(self):
        value = self.return_value
        returned = {"function": self.function}
        if value is not None:
            try:
                returned["value"] = form(value, Places(chain() or []))
            except gdb.error as error:
                returned["value"] = f"<{error}>"
        returns.append((self.call, returned))
        spent.append(self)
        return False

    def out_of_scope(self):
        returns.append((self.call, None))


heap = Heap()
returns = []  # (call, what it returned) since the stop before
spent = []  # finish breakpoints that have done their work
calls = []  # the calls running, outermost first: [call, frame, its Return]
numbered = 0
stops = []
for _ in range(100000):
    if not gdb.selected_inferior().pid:
        break
    frames = chain()
    if frames is None:
        break
    if not own(gdb.newest_frame()):  # only on the way back from a header
        gdb.execute("step", to_string=True)
        continue
    ended = {call for call, _ in returns}
    kept = 0
    outward = frames[::-1]
    while (kept < len(calls) and kept < len(outward) and calls[kept][0] not in ended
           and calls[kept][1] == outward[kept]):
        kept += 1
    for _, _, finish in calls[kept:]:
        if finish is not None and finish.is_valid():
            finish.delete()
    del calls[kept:]
    for frame in outward[kept:]:
        calls.append([numbered, frame, Return(frame, numbered) if calls else None])
        numbered += 1
    for finish in spent:
        if finish.is_valid():
            finish.delete()
    spent.clear()
    places = Places(frames)
    listed = [{"function": frame.name(), "line": frame.find_sal().line, "call": call[0],
               "variables": shown(frame, places)} for frame, call in zip(frames, calls[::-1])]
    stop = {"line": listed[0]["line"], "function": listed[0]["function"], "depth": len(listed),
            "variables": listed[0]["variables"], "frames": listed}
    finished = [returned for _, returned in returns if returned is not None]
    if finished:
        stop["returned"] = finished[-1]
    returns.clear()
    stop["held"], stop["written"] = held(), written()
    stops.append(stop)
    gdb.execute("step", to_string=True)
with open(os.environ["DERET_TRACE"], "w", encoding="utf-8") as file:
    json.dump(stops, file, ensure_ascii=False, indent=None)
