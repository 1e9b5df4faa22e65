#!/bin/sh
# The desktop entry and the patch file type as installed: the entry is valid
# and starts the editor with the flag dde; the type database built from the
# installed package maps "*.qevx" to the patch type.
set -eu
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component desktop >/dev/null
entry="$prefix/share/applications/QevraGUI.desktop"
grep -qx 'Exec=QevraGUI -dde %F' "$entry"
grep -qx 'MimeType=application/x-qevra-patch;' "$entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry"
fi
update-mime-database "$prefix/share/mime"
grep -q '^50:application/x-qevra-patch:\*\.qevx$' "$prefix/share/mime/globs2"
echo "desktop entry and patch type installed"
