#!/usr/bin/env python3
"""Starts or stops the Wine prefix that the Windows tests run in.

    python3 wine_prefix.py start|stop

WINEPREFIX names the prefix and WINEARCH its kind: win64, a 64-bit Windows
that runs the 32-bit exe through WoW64, or win32.  start makes it anew,
checks that it is of that kind, and keeps one wineserver, with Wine's own
background services, running until stop.  Started that way, with their
standard streams on the null device, they hold no test's pipes open:
otherwise every run would look unfinished until the server quit.
desktop.py calls start() and stop() itself, for a prefix of its own.

Every Wine process of a prefix finds its wineserver through a folder in
TMPDIR, which must therefore be the same for all of them; the tests set it
to a folder inside the prefix.  stop removes the prefix, and that folder
with it: each run makes its own anew, and one is over a gigabyte.  With
DERET_KEEP_WINEPREFIX=1 in the environment the prefixes are kept, to look
into a failure.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

TIMEOUT = 300  # seconds; booting a new prefix takes about ten


def wine(env, *command, check=True):
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=env, check=check, timeout=TIMEOUT)


def check_kind(env):
    """Fails unless the prefix is a Windows of the kind WINEARCH names, as a
    32-bit program sees it: on 64-bit Windows it runs through WoW64."""
    prefix, arch = env["WINEPREFIX"], env["WINEARCH"]
    shown = subprocess.run(["wine", "cmd", "/c", "echo %PROCESSOR_ARCHITEW6432%"],
                           stdin=subprocess.DEVNULL, capture_output=True, env=env,
                           timeout=TIMEOUT)
    seen = shown.stdout.decode(errors="replace").strip()
    wow64 = os.path.isdir(os.path.join(prefix, "drive_c", "windows", "syswow64"))
    expected = ("AMD64", True) if arch == "win64" else ("%PROCESSOR_ARCHITEW6432%", False)
    if (seen, wow64) != expected:
        raise RuntimeError(f"{prefix} is not a {arch} prefix: PROCESSOR_ARCHITEW6432 "
                           f"{seen!r}, syswow64 {'present' if wow64 else 'missing'}")


def start(env):
    """Makes the prefix of env anew and leaves its wineserver running."""
    prefix = env["WINEPREFIX"]
    if os.path.exists(prefix):
        wine(env, "wineserver", "-k", check=False)  # a server left by an interrupted run
        shutil.rmtree(prefix)
    os.makedirs(prefix)
    os.makedirs(env["TMPDIR"], exist_ok=True)
    wine(env, "wineserver", "-p")
    wine(env, "wineboot", "-i")
    check_kind(env)


def stop(env):
    """Ends the prefix's wineserver and every Wine process in it, then
    removes the prefix unless DERET_KEEP_WINEPREFIX asks to keep it."""
    prefix = env["WINEPREFIX"]
    if not os.path.isdir(prefix):
        return
    wine(env, "wineserver", "-k", check=False)
    wine(env, "wineserver", "-w", check=False)  # until it has written its files and gone
    end_stragglers(prefix)
    if env.get("DERET_KEEP_WINEPREFIX", "") not in ("", "0"):
        print(f"Wine prefix kept: {prefix}")
    else:
        shutil.rmtree(prefix)


def ancestors():
    """This process and those it was started by."""
    found, pid = set(), os.getpid()
    while pid > 1 and pid not in found:
        found.add(pid)
        with open(f"/proc/{pid}/stat", "rb") as stat:
            pid = int(stat.read().rsplit(b")", 1)[1].split()[1])
    return found


def of_prefix(prefix):
    """The processes that run with WINEPREFIX set to prefix, but this one
    and those it was started by."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix)
    found, mine = [], ancestors()
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in mine:
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    found.append(int(name))
        except OSError:  # gone meanwhile, or another user's
            pass
    return found


def end_stragglers(prefix):
    """Ends any Wine process of the prefix that outlived its wineserver:
    one that was starting as the server was killed (a service's device
    driver host, say) never hears of it and would run on."""
    deadline = time.monotonic() + 30
    while (left := of_prefix(prefix)) and time.monotonic() < deadline:
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.1)
    if left:
        raise RuntimeError(f"Wine processes of {prefix} still running: {left}")


def main():
    env = dict(os.environ)
    if sys.argv[1:] == ["start"]:
        start(env)
        print(f"Wine prefix ready, {env['WINEARCH']}: {env['WINEPREFIX']}")
    elif sys.argv[1:] == ["stop"]:
        stop(env)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
