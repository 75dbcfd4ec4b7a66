#!/usr/bin/env python3
"""Starts or stops the Wine prefix that the Windows tests run in.

    python3 wine_prefix.py start|stop

WINEPREFIX names the prefix.  start makes it anew and keeps one wineserver,
with Wine's own background services, running until stop.  Started that way,
with their standard streams on the null device, they hold no test's pipes
open: otherwise every run would look unfinished until the server quit.
"""

import os
import shutil
import subprocess
import sys


def wine(*command, check=True):
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=check, timeout=300)


def main():
    prefix = os.environ["WINEPREFIX"]
    if sys.argv[1:] == ["start"]:
        if os.path.exists(prefix):
            wine("wineserver", "-k", check=False)  # a server left by an interrupted run
            shutil.rmtree(prefix)
        os.makedirs(prefix)
        wine("wineserver", "-p")
        wine("wineboot", "-i")
        print(f"Wine prefix ready: {prefix}")
    elif sys.argv[1:] == ["stop"]:
        wine("wineserver", "-k", check=False)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
