"""What gdb_next.py and gdb_step.py share, run inside gdb: the program's
standard output and error are a terminal of this module's own, so that
stdout is line-buffered, as at a console (raw, so that its line ends
reach it as written); written() is what reached it since it was last
asked, and held() what std::cout holds and has not yet written (glibc's
buffer for stdout, from _IO_write_base to _IO_write_ptr)."""

import os
import pty
import tty

import gdb

master, slave = pty.openpty()
tty.setraw(slave)
os.set_blocking(master, False)
name = os.ttyname(slave)


def written():
    """What has reached the terminal since this was last asked: all of it,
    as the program is stopped."""
    data = bytearray()
    while True:
        try:
            chunk = os.read(master, 4096)
        except BlockingIOError:
            return data.decode()
        if not chunk:
            return data.decode()
        data += chunk


def held():
    stdout = gdb.parse_and_eval("*(struct _IO_FILE *) stdout")
    base, end = int(stdout["_IO_write_base"]), int(stdout["_IO_write_ptr"])
    if end <= base:
        return ""
    return bytes(gdb.selected_inferior().read_memory(base, end - base)).decode()
