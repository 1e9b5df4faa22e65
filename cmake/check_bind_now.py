#!/usr/bin/env python3
"""Checks that every program and module of a build binds its symbols as it
loads (linked with -z now), not at each symbol's first call.

A thread that JACK's client library cancels while the dynamic linker looks up
a symbol for it leaves its mark of being inside a lookup, and a later thread
on the same stack keeps that mark: the next module unloaded then waits for it
for ever (cmake/QevOptions.cmake).

Usage: check_bind_now.py PATH...
Reads every ELF program and shared object named or under the folders, as
the other checks of the build do. Exits 1 naming those that bind lazily, 2 when
there was nothing to check.
"""
import subprocess
import sys

from elf_walk import check_each


def binds_at_load(path):
    dynamic = subprocess.run(["readelf", "-d", "-W", path], capture_output=True, text=True).stdout
    # No dynamic section (a static program): nothing is bound at all.
    if "(NEEDED)" not in dynamic and "(FLAGS" not in dynamic:
        return True
    return any(("(FLAGS)" in line and "BIND_NOW" in line) or ("(FLAGS_1)" in line and " NOW" in line)
               for line in dynamic.splitlines())


def check(path):
    return None if binds_at_load(path) else "binds its symbols lazily (not linked with -z now)"


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(check_each(sys.argv[1:], check, "binding lazily"))
