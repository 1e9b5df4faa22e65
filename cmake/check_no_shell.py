#!/usr/bin/env python3
"""Checks that no program of the tree hands a command line to a shell.

A command line built from a path is split, cut short or run by the shell
that reads it: a blank in a folder's name splits it, a quote ends it, and a
';' or '$(' runs what follows. Programs are started with an argument vector
instead (common/files/programs.h). This walks the tree's C and C++ sources
and fails on:

- a call of system(), popen() or RunShellCommand() whose argument is not a
  string literal (a fixed command, into which nothing can enter);
- a shell script given as an argument ("sh", "-c", SCRIPT) that is built by
  joining texts, unless it stands in the reviewed table below; values reach
  such a script as its positional parameters ("$1"), never inside it.

A constant of the same file that is bound to string literals alone
(`const char* const script = "...";`) counts as those literals.

Usage: check_no_shell.py SOURCE_FOLDER [FILE...]
With files, only those are read (the check's own test). Exits 1 naming each
call, with its file and line; 2 when there was nothing to read.
"""
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")
# Folders of builds and of others' code, never the tree's own sources.
SKIPPED_FOLDERS = re.compile(r"^(build[^/]*|\.git)(/|$)")

# Shell scripts joined from texts that carry no path, each with its reason.
REVIEWED_SCRIPTS = {
    ("examples/readme_commands_test.cpp", '"cd \\"$1\\" && " + command'):
        "the README's own command lines, run as a user types them into a shell",
    ("examples/readme_commands_test.cpp", 'session'):
        "the README's own command lines of the server and its stop, run in one shell as a user types them",
}
# Files whose calls are the shell runner itself: the common library's
# RunShellCommand, its declaration and its test.
REVIEWED_FILES = {
    "common/files/processes.h": "declares RunShellCommand, which runs the command it is given in a shell",
    "common/files/processes.cpp": "defines RunShellCommand",
    "common/files/processes_test.cpp": "tests RunShellCommand, with commands of its own",
}

CALL = re.compile(r"(?<![\w.>])(?:std::|::)?(system|popen|RunShellCommand)\s*\(")
SHELL_SCRIPT = re.compile(r'"(?:/bin/)?(?:ba)?sh"\s*,\s*"-c"\s*,')
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def tracked_sources(root):
    try:
        names = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
        files = [n.decode() for n in names.split(b"\0") if n]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, subfolders, names in os.walk(root):
            relative = os.path.relpath(folder, root)
            subfolders[:] = [s for s in subfolders
                             if not SKIPPED_FOLDERS.match(os.path.normpath(os.path.join(relative, s)))]
            files += [os.path.normpath(os.path.join(relative, n)) for n in names]
    return sorted(f for f in files if f.endswith(SOURCE_SUFFIXES) and not SKIPPED_FOLDERS.match(f))


def without_comments(text):
    """The text with its comments blanked (lines kept), strings untouched."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text[i] == '"' or (text[i] == "'" and not text[i - 1:i].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('R"', i) and not text[i - 1:i].isalnum():
            delimiter = text[i + 2:text.find("(", i)]
            end = text.find(")" + delimiter + '"', i)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append(text[i:end])
            i = end
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def argument_at(text, start, closing=")"):
    """The text of one argument from start, to its ',' or closing bracket."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c == '"':
            match = STRING.match(text, i)
            i = match.end() if match else i + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return text[start:i]
            depth -= 1
        elif c == "," and depth == 0:
            return text[start:i]
        i += 1
    return text[start:]


def is_literal(argument):
    """Only string literals, written side by side (std::string of them too)."""
    argument = re.sub(r"^\s*std::string\s*\((.*)\)\s*$", r"\1", argument, flags=re.S)
    rest = STRING.sub("", argument).strip()
    return bool(STRING.search(argument)) and rest == ""


def constant_literal(text, argument):
    """Whether the argument names a constant of the text bound to string literals alone."""
    name = argument.strip()
    if not re.fullmatch(r"[A-Za-z_]\w*", name):
        return False
    binding = re.compile(r"\bconst(?:expr)?\b[^;={}()]*\b" + name + r"\s*(?:\[\s*\])?\s*=")
    literals = re.compile(r"(?:\s*" + STRING.pattern + r")+\s*;")
    bindings = [literals.match(text, m.end()) for m in binding.finditer(text)]
    return bool(bindings) and all(bindings)


def findings(root, name):
    if name in REVIEWED_FILES:
        return
    with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
        text = source.read()
    if not CALL.search(text) and not SHELL_SCRIPT.search(text):
        return
    text = without_comments(text)
    line_of = lambda at: text.count("\n", 0, at) + 1
    for call in CALL.finditer(text):
        argument = argument_at(text, call.end())
        if not is_literal(argument) and not constant_literal(text, argument):
            yield (f"{name}:{line_of(call.start())}: {call.group(1)}() of a command built from texts: "
                   f"{' '.join(argument.split())}")
    for script in SHELL_SCRIPT.finditer(text):
        argument = " ".join(argument_at(text, script.end()).split())
        if not is_literal(argument) and not constant_literal(text, argument) and \
                (name, argument) not in REVIEWED_SCRIPTS:
            yield f"{name}:{line_of(script.start())}: a shell script built from texts: {argument}"


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    root = argv[1]
    names = argv[2:] or tracked_sources(root)
    if not names:
        print(f"check_no_shell: no source to read in {root}", file=sys.stderr)
        return 2
    found = [f for name in names for f in findings(root, name)]
    for line in found:
        print(line)
    if found:
        print(f"check_no_shell: {len(found)} command line(s) handed to a shell; start the program with an argument "
              "vector (common/files/programs.h)")
        return 1
    print(f"check_no_shell: {len(names)} sources read, no command line handed to a shell")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
