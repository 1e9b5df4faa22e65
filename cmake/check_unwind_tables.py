#!/usr/bin/env python3
"""Checks that the unwinder finds every function of the programs and modules
of a build.

An exception unwinds through a function only if the unwinder finds the
function's frame description (FDE). It looks it up in the search table of
.eh_frame_hdr, which holds one entry per start address. An empty function
(an unreachable body, an empty cold part) has a zero-length FDE at the
address of the function that follows it; a linker that keeps that entry for
the address instead of the real function's leaves the real function
unreachable, and an exception thrown through it ends the process with
std::terminate.

Usage: check_unwind_tables.py PATH...
Every ELF program and shared object named or under the folders (object files
and CMake's own folders aside) is read. Exits 1 naming the functions that the
table does not reach, 2 when there was nothing to check.
"""
import re
import struct
import subprocess
import sys

from elf_walk import check_each


def section(headers, name):
    """(address, file offset) of a section, or None."""
    m = re.search(r"\s" + re.escape(name) + r"\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)", headers)
    return (int(m.group(1), 16), int(m.group(2), 16)) if m else None


def unreachable_functions(path):
    """Start addresses of the non-empty FDEs that the search table does not reach."""
    headers = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True).stdout
    hdr, frames = section(headers, ".eh_frame_hdr"), section(headers, ".eh_frame")
    if not hdr or not frames:
        return []
    with open(path, "rb") as f:
        data = f.read()
    hdr_addr, hdr_off = hdr
    frames_addr, frames_off = frames
    version, _, count_encoding, table_encoding = data[hdr_off:hdr_off + 4]
    # The layout every linker writes: udata4 count, then datarel sdata4 pairs.
    if version != 1 or count_encoding != 0x03 or table_encoding != 0x3B:
        raise ValueError("an .eh_frame_hdr of another layout")
    count = struct.unpack_from("<I", data, hdr_off + 8)[0]
    ranges = {}
    for i in range(count):
        start, fde = struct.unpack_from("<ii", data, hdr_off + 12 + 8 * i)
        fde_off = hdr_addr + fde - frames_addr + frames_off
        ranges[hdr_addr + start] = struct.unpack_from("<I", data, fde_off + 12)[0]
    described = subprocess.run(["readelf", "--debug-dump=frames", path], capture_output=True,
                               text=True).stdout
    lost = []
    for m in re.finditer(r" FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\.\.([0-9a-f]+)", described):
        begin, end = int(m.group(1), 16), int(m.group(2), 16)
        # No entry at its start, or an empty function's: the search misses it.
        if end > begin and ranges.get(begin, 0) == 0:
            lost.append(begin)
    return lost


def function_name(path, address):
    """The symbol of a non-empty function at the address (empty ones share it)."""
    symbols = subprocess.run(["nm", "-C", "-S", "--defined-only", path], capture_output=True,
                             text=True).stdout.splitlines()
    # "address size type name" for the symbols whose size is known.
    sized = re.compile(f"^{address:016x} ([0-9a-f]+) [a-zA-Z] (.*)$")
    for line in symbols:
        m = sized.match(line)
        if m and int(m.group(1), 16) > 0:
            return m.group(2)
    return "?"


def check(path):
    lost = unreachable_functions(path)
    if lost:
        return (f"{len(lost)} function(s) that an exception cannot unwind through, "
                f"first {function_name(path, lost[0])} at {lost[0]:#x}")
    return None


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(check_each(sys.argv[1:], check, "with unreachable functions"))
