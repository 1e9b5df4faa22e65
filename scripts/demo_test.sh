#!/usr/bin/env bash
# The demo script on copies of two examples, one run and one served, in a
# folder of the test's own, with the build given: as they are, each prints
# what it computed and the script ends with 0; broken, the script names the
# broken one as FAILED and ends with 1 (a block's error, with what the
# console said of it, a patch the console cannot load, a served patch that
# does not start). An output folder that is not new or empty is refused and
# left as it was; the script terminated during each example that starts
# helpers leaves none running. Usage: scripts/demo_test.sh <build folder>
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

# An output folder the user names that holds something is refused before
# anything runs, and what it holds stays as it was; a file in place of the
# folder alike.
mkdir -p "$work/taken"
echo "the user's own" >"$work/taken/notes.txt"
echo "a file" >"$work/file.out"
for target in "$work/taken" "$work/file.out"; do
  status=0
  QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build QEV_DEMO_OUTPUT=$target "$root/scripts/demo.sh" midi_demo \
    >"$work/refused.txt" 2>&1 || status=$?
  if ((status != 2)) || ! grep -q "is not a new or empty folder" "$work/refused.txt"; then
    echo "FAIL refused $target: status $status"
    cat "$work/refused.txt"
    failures=$((failures + 1))
  fi
done
if [[ $(ls -A "$work/taken") != notes.txt || $(cat "$work/taken/notes.txt") != "the user's own" ||
      $(cat "$work/file.out") != "a file" ]]; then
  echo "FAIL refused: the folder's file was changed"
  failures=$((failures + 1))
fi
# An empty folder the user names is written.
mkdir -p "$work/empty.out"
status=0
QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build QEV_DEMO_OUTPUT=$work/empty.out "$root/scripts/demo.sh" midi_demo \
  >"$work/empty.txt" 2>&1 || status=$?
if ((status != 0)) || [[ ! -s $work/empty.out/midi_demo/midi_demo.txt ]]; then
  echo "FAIL empty: status $status"
  cat "$work/empty.txt"
  failures=$((failures + 1))
fi

# The script terminated while an example runs with its helpers (the stream
# sender, the simulated microDig, the JACK service and the loop of the ASIO
# ports, the server the remote client reads): it ends with 130 and leaves
# no process of its own running. The script runs in a session of its own,
# so that everything it started, whatever became of its parent, is found.
# session_processes <session>: the processes of the session that still run.
session_processes() { ps -s "$1" -o stat=,pid=,args= 2>/dev/null | awk '$1 !~ /^Z/' || true; }
for name in stream_receiver_demo icubex_demo asio_demo demo; do
  QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build QEV_DEMO_OUTPUT=$work/term_$name \
    setsid "$root/scripts/demo.sh" "$name" >"$work/term_$name.txt" 2>&1 &
  script=$!
  # Its console (the example's run or the server) has started once its
  # helpers have.
  for _ in $(seq 600); do
    ps -s "$script" -o comm= 2>/dev/null | grep -qx QevConsole && break
    sleep 0.1
  done
  if ! ps -s "$script" -o comm= 2>/dev/null | grep -qx QevConsole; then
    echo "FAIL term $name: the example's console never ran"
    failures=$((failures + 1))
  fi
  sleep 0.5
  kill -TERM "$script"
  status=0
  wait "$script" || status=$?
  left=
  for _ in $(seq 50); do
    left=$(session_processes "$script")
    [[ -z $left ]] && break
    sleep 0.1
  done
  if ((status != 130)) || [[ -n $left ]]; then
    echo "FAIL term $name: status $status, still running:"
    echo "$left"
    [[ -n $left ]] && awk '{ print $2 }' <<<"$left" | xargs -r kill -KILL 2>/dev/null
    failures=$((failures + 1))
  fi
  sed "s/^/  term $name: /" "$work/term_$name.txt"
done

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
