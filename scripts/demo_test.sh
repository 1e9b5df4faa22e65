#!/usr/bin/env bash
# The demo script on copies of two examples, one run and one served, in a
# folder of the test's own, with the build given: as they are, each prints
# what it computed and the script ends with 0; broken, the script names the
# broken one as FAILED and ends with 1 (a block's error, with what the
# console said of it, a patch the console cannot load, a served patch that
# does not start). Usage: scripts/demo_test.sh <build folder>
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: demo_test.sh <build folder>}
work=$(mktemp -d "${TMPDIR:-/tmp}/qev_demo_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY
failures=0

# demo <case> <expected status> <pattern>...: the script on the folder
# $work/<case>, its status and a line matching each pattern.
demo() {
  local name=$1 expected=$2 status=0 pattern
  shift 2
  QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build QEV_DEMO_EXAMPLES=$work/$name QEV_DEMO_OUTPUT=$work/$name.out \
    "$root/scripts/demo.sh" midi_demo demo >"$work/$name.txt" 2>&1 || status=$?
  if ((status != expected)); then
    echo "FAIL $name: status $status, not $expected"
    failures=$((failures + 1))
  fi
  for pattern in "$@"; do
    if ! grep -qE -- "$pattern" "$work/$name.txt"; then
      echo "FAIL $name: no line matches: $pattern"
      failures=$((failures + 1))
    fi
  done
  sed "s/^/  $name: /" "$work/$name.txt"
}

# copy <case>: the two examples as the tree has them.
copy() {
  mkdir -p "$work/$1"
  cp "$root/examples/midi_demo.qevx" "$root/examples/demo.qevx" "$work/$1/"
}

copy whole
demo whole 0 '^midi_demo\.qevx: midi_demo\.txt: 1x5 146 60 100 3 1$' \
  '^demo\.qevx: read through qev_remote_client: offset\.out = 11$' '2 of 2 examples computed what they show'

# The file writer's folder does not exist: the console runs the patch to its
# end and ends with the run-error status, the block and the file said.
copy unwritable
sed -i 's|<Value>midi_demo.txt</Value>|<Value>missing/midi_demo.txt</Value>|' "$work/unwritable/midi_demo.qevx"
grep -q 'missing/midi_demo.txt' "$work/unwritable/midi_demo.qevx" || { echo "FAIL: the midi example names no file"; exit 1; }
demo unwritable 1 '^midi_demo\.qevx: FAILED, QevConsole ended with status 249: .* ran with errors: .*Failed to open file' \
  '^demo\.qevx: read through' 'The gallery FAILED'

# A patch cut in the middle: the console refuses it.
copy truncated
head -c 2000 "$root/examples/midi_demo.qevx" >"$work/truncated/midi_demo.qevx"
demo truncated 1 '^midi_demo\.qevx: FAILED, QevConsole ended with status [1-9]' 'The gallery FAILED'

# A served patch cut in the middle: nothing to read.
copy served
head -c 2000 "$root/examples/demo.qevx" >"$work/served/demo.qevx"
demo served 1 '^demo\.qevx: FAILED, nothing read through the remote client' '^midi_demo\.qevx: midi_demo\.txt' \
  'The gallery FAILED'

# An example the gallery does not have.
status=0
QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build "$root/scripts/demo.sh" no_such_demo >"$work/unknown.txt" 2>&1 || status=$?
grep -q 'no example no_such_demo' "$work/unknown.txt" && ((status == 2)) ||
  { echo "FAIL unknown: status $status"; cat "$work/unknown.txt"; failures=$((failures + 1)); }

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "all cases passed"
