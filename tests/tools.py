"""What the system tools that the tests start need, whoever runs the tests.

An ordinary user's PATH on Debian has no sbin folder, and a run must leave
nothing in the system's temporary folder: each tool is given what it needs
here rather than taking it from the caller.
"""

import contextlib
import os
import shutil
import tempfile

# dpkg checks, before it does anything, that ldconfig and start-stop-daemon
# are on its PATH; both live in sbin.  This is Debian's PATH for root.
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def system_env():
    """The caller's environment with Debian's full PATH, for dpkg."""
    return dict(os.environ, PATH=SYSTEM_PATH)


@contextlib.contextmanager
def scratch_tmpdir():
    """Points TMPDIR, for this process and every tool it starts, at a new
    folder, and removes that folder with whatever was left in it: lintian
    leaves its mldbm-elf-* caches in TMPDIR."""
    saved = os.environ.get("TMPDIR")
    folder = tempfile.mkdtemp(prefix="deret-test-")
    os.environ["TMPDIR"] = tempfile.tempdir = folder
    try:
        yield folder
    finally:
        tempfile.tempdir = None
        if saved is None:
            del os.environ["TMPDIR"]
        else:
            os.environ["TMPDIR"] = saved
        shutil.rmtree(folder, ignore_errors=True)
