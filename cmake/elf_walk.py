"""The programs and shared objects of a build, and a walk that checks each
(check_unwind_tables.py, check_bind_now.py)."""
import os
import struct

SKIPPED_FOLDERS = {"CMakeFiles", "Testing"}
ELF_MAGIC = b"\x7fELF"
ET_EXEC, ET_DYN = 2, 3


def is_linked_elf(path):
    with open(path, "rb") as f:
        head = f.read(18)
    return (len(head) == 18 and head[:4] == ELF_MAGIC and head[4] == 2
            and struct.unpack_from("<H", head, 16)[0] in (ET_EXEC, ET_DYN))


def elf_files(paths):
    for top in paths:
        if os.path.isfile(top):
            if is_linked_elf(top):
                yield top
            continue
        for root, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS]
            for name in files:
                path = os.path.join(root, name)
                if not name.endswith(".o") and not os.path.islink(path) and os.path.isfile(path) \
                        and is_linked_elf(path):
                    yield path


def check_each(paths, check, failing):
    """Calls check(path) for every program and shared object: None when it
    passes, else what is wrong with it. Prints each failure and a count;
    answers the exit status: 1 if any failed, 2 if there was nothing to check."""
    checked = failed = 0
    for path in elf_files(paths):
        try:
            wrong = check(path)
        except FileNotFoundError:
            continue  # gone since the walk found it
        except (OSError, ValueError, struct.error) as error:
            wrong = f"it could not be read: {error}"
        checked += 1
        if wrong:
            failed += 1
            print(f"{path}: {wrong}")
    if checked == 0:
        print("no program or shared object under " + " ".join(paths))
        return 2
    print(f"{checked} programs and shared objects checked, {failed} {failing}")
    return 1 if failed else 0
