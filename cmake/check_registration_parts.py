#!/usr/bin/env python3
"""Checks that no registration part of a catalog module links a third-party
library.

The registration part <name>.so of a catalog module is what the kernel maps
for the module; the module's third-party libraries belong to its
implementation part <name>_impl.so, which is loaded with its first object
(sdk/implementation_part.h). A registration part may therefore need only:
the kernel library, the platform library, the C and C++ runtimes, and the
libraries the kernel library itself needs (mapped in every process that has
the kernel, so a module that needs them maps nothing more).

Usage: check_registration_parts.py KERNEL_FOLDER [MODULE_FOLDER]
The kernel library (QevKernel4.so) is read in KERNEL_FOLDER; every shared
object of MODULE_FOLDER (KERNEL_FOLDER/Catalogs by default) that is not an
implementation part is checked by the libraries it names (DT_NEEDED).
Exits 1 naming each module and each library it should not link, 2 when
there was nothing to check.
"""
import os
import re
import subprocess
import sys

KERNEL_LIBRARY = "QevKernel4.so"
PLATFORM_LIBRARY = "qev_platform.so"
# The C and C++ runtimes, by the name they are linked with.
RUNTIMES = re.compile(
    r"^(libc|libm|libdl|libpthread|librt|libstdc\+\+|libgcc_s|ld-linux-[\w-]+|ld-linux)\.so(\.\d+)*$")
IMPLEMENTATION_SUFFIX = "_impl.so"


def needed(path):
    """The libraries the shared object names, in order."""
    output = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True,
                            text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", output)


def allowed(name, kernel_needs):
    return (name in (KERNEL_LIBRARY, PLATFORM_LIBRARY) or RUNTIMES.match(name) is not None
            or name in kernel_needs)


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    kernel_folder = argv[1]
    module_folder = argv[2] if len(argv) == 3 else os.path.join(kernel_folder, "Catalogs")
    kernel = os.path.join(kernel_folder, KERNEL_LIBRARY)
    if not os.path.isfile(kernel):
        print(f"no kernel library {kernel}", file=sys.stderr)
        return 2
    kernel_needs = set(needed(kernel))
    if not os.path.isdir(module_folder):
        print(f"no module folder {module_folder}", file=sys.stderr)
        return 2
    checked = 0
    offences = []
    for name in sorted(os.listdir(module_folder)):
        path = os.path.join(module_folder, name)
        if not name.endswith(".so") or name.endswith(IMPLEMENTATION_SUFFIX) or not os.path.isfile(path):
            continue
        checked += 1
        for library in needed(path):
            if not allowed(library, kernel_needs):
                offences.append((name, library))
    if checked == 0:
        print(f"no registration part in {module_folder}", file=sys.stderr)
        return 2
    for module, library in offences:
        print(f"registration part {module} links {library}: move the code that needs it to the "
              f"module's implementation part (IMPLEMENTATION_SOURCES, IMPLEMENTATION_LIBS)")
    print(f"{checked} registration parts checked, {len(offences)} third-party libraries linked")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
