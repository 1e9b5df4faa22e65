#!/usr/bin/env bash
# Runs cmake/test_cause.sh on made-up failing test programs: a leak report
# whose stacks end in system libraries gets the hint to see whole stacks, one
# with a frame of the tree's own code does not, and the exit status passes
# through in both.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qev_test_cause.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

report() {  # report <frame 1> <frame 2>: a program that prints a leak report and fails
  cat > "$work/program" <<END
#!/usr/bin/env bash
cat <<'REPORT'
=================================================================
==4242==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 152 byte(s) in 1 object(s) allocated from:
    #0 0x7f1c2a8b7367 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:99
    $1
    $2

SUMMARY: AddressSanitizer: 152 byte(s) leaked in 1 allocation(s).
REPORT
exit 23
END
  chmod +x "$work/program"
}

check() {  # check <name> <expected: hint|none>
  "$here/test_cause.sh" "$work/program" > "$work/out" 2> "$work/err"
  local status=$?
  local hinted=none
  grep -q 'names no frame of this tree' "$work/err" && hinted=hint
  if [[ $status != 23 || $hinted != "$2" ]]; then
    echo "FAIL $1: status $status (expected 23), hint: $hinted (expected $2)"
    cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok $1"
  fi
}

report '#1 0x7f1c29d0a1b2  (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x10a1b2)' \
       '#2 0x7f1c29d0b3c4 in QThreadData::current(bool) (/usr/lib/x86_64-linux-gnu/libQt6Core.so.6+0x10b3c4)'
check "system libraries only" hint
report '#1 0x55d0c1a2b3c4 in Qev::CConsoleBar::AddMessage(int) ../hosts/editor/bars/console_bar.cpp:106' \
       '#2 0x7f1c29d0a1b2  (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x10a1b2)'
check "a frame of the tree" none
report '#1 0x55d0c1a2b3c4  (/work/tree/build-asan/bin/qev_editor_bars_test+0x2b3c4)' '#2 0x0  (<unknown module>)'
check "a program of the build" none
exit $((failures > 0))
