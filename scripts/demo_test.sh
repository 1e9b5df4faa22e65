#!/usr/bin/env bash
# The demo script on copies of two examples, one run and one served, in a
# folder of the test's own, with the build given: as they are, each prints
# what it computed and the script ends with 0; broken, the script names the
# broken one as FAILED and ends with 1 (a block's error, with what the
# console said of it, a patch the console cannot load, a served patch that
# does not start, a patch it cannot copy). An output folder that is not new
# or empty is refused and left as it was, and of two demos named one empty
# folder one is refused; the script stopped during each example that starts
# helpers, twice in a row, while its services stop, or killed leaves
# nothing running; a JACK server of another program keeps its registry
# entry. Usage: scripts/demo_test.sh <build folder>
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

# The script stopped while an example runs with its helpers (the stream
# sender, the simulated microDig, the JACK service and the loop of the ASIO
# ports, the server the remote client reads), while the services stop, by
# a signal twice in a row, and killed: it ends with 130 (137 when killed),
# and within 10 s no process of its own runs, in its session or in the JACK
# server's (which has a session of its own), and /dev/shm holds nothing of
# its JACK server's. The script runs in a session of its own, so that
# everything it started, whatever became of its parent, is found; it is
# started as a terminal's job is, with INT and QUIT not ignored.
# session_processes <session>: the processes of the session that still run.
session_processes() { ps -s "$1" -o stat=,pid=,args= 2>/dev/null | awk '$1 !~ /^Z/' || true; }
# started <log> <output folder> <example>...: the script in a session of its
# own, its pid in `script`.
started() {
  local log=$1 output=$2
  shift 2
  QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build QEV_DEMO_OUTPUT=$output python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGQUIT, signal.SIG_DFL)
os.setsid()
os.execv(sys.argv[1], sys.argv[1:])' "$root/scripts/demo.sh" "$@" >"$log" 2>&1 &
  script=$!
}
# jack_server_of <session>: the JACK server that the session's script started
# (named qev_<pid>_<n> after the script's process group), "<pid> <name>".
jack_server_of() {
  local pid args
  for pid in $(pgrep -x jackd); do
    args=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
    [[ $args =~ -n\ (qev_([0-9]+)_[0-9]+) ]] || continue
    [[ $(ps -o sid= -p "${BASH_REMATCH[2]}" 2>/dev/null | tr -d ' ') == "$1" ]] && echo "$pid ${BASH_REMATCH[1]}"
  done
}
# stopped <case> <session> <expected status> <JACK server> <signal>...: the
# signals to the script (a tenth of a second apart), then what is left.
stopped() {
  local name=$1 script=$2 expected=$3 jack=$4 signal status=0 left= jack_left= shm=
  shift 4
  for signal in "$@"; do
    kill "-$signal" "$script" 2>/dev/null
    sleep 0.1
  done
  { wait "$script"; } 2>/dev/null || status=$?
  for _ in $(seq 100); do
    left=$(session_processes "$script")
    if [[ -n $jack ]]; then
      jack_left=$(session_processes "${jack%% *}")
      shm=$(ls /dev/shm | grep -F "${jack#* }" || true)
    fi
    [[ -z $left$jack_left$shm ]] && break
    sleep 0.1
  done
  if ((status != expected)) || [[ -n $left || -n $jack_left || -n $shm ]]; then
    echo "FAIL $name: status $status (not $expected), still running: ${left:-nothing}; of its JACK server" \
      "(${jack:-none}): ${jack_left:-nothing}; in /dev/shm: ${shm:-nothing}"
    [[ -n $left$jack_left ]] && awk '{ print $2 }' <<<"$left$jack_left" | xargs -r kill -KILL 2>/dev/null
    failures=$((failures + 1))
  fi
}
for name in stream_receiver_demo icubex_demo asio_demo demo; do
  started "$work/term_$name.txt" "$work/term_$name" "$name"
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
  stopped "term $name" "$script" 130 "$(jack_server_of "$script")" TERM
  sed "s/^/  term $name: /" "$work/term_$name.txt"
done
# Twice in a row, killed, and in the middle of the services' stop (the
# broker's, then the JACK server's): the examples on the JACK server and the
# broker, stopped once the first has run.
for case in "int INT,INT 130" "kill KILL 137" "stopping TERM 130" "stopping_twice TERM,TERM 130"; do
  read -r name signals expected <<<"$case"
  started "$work/$name.txt" "$work/$name" midi_demo asio_demo broker_demo
  jack=
  for _ in $(seq 600); do
    jack=$(jack_server_of "$script")
    [[ -n $jack ]] && break
    sleep 0.1
  done
  pattern='^(midi|asio|broker)_demo\.qevx: '
  [[ $name == stopping* ]] && pattern='^The gallery '
  for _ in $(seq 1200); do
    grep -qE "$pattern" "$work/$name.txt" && break
    sleep 0.05
  done
  IFS=, read -ra list <<<"$signals"
  stopped "$name" "$script" "$expected" "$jack" "${list[@]}"
  sed "s/^/  $name: /" "$work/$name.txt"
done

# A JACK server that another program runs (the dummy driver under a name
# that is not jackd) keeps its registry entry and its files while the demo
# runs on its own server and after the demo ends.
mkdir -p "$work/other/bin"
ln -s "$(command -v jackd)" "$work/other/bin/qev_desktop_audio"
other=qev_desktop_$$
JACK_NO_AUDIO_RESERVATION=1 "$work/other/bin/qev_desktop_audio" --no-realtime -n "$other" -d dummy -r 48000 \
  >"$work/other/server.log" 2>&1 </dev/null &
desktop=$!
for _ in $(seq 100); do jack_lsp -s "$other" >/dev/null 2>&1 && break; sleep 0.1; done
other_files=$(ls /dev/shm | grep -F "$other" | sort)
registered() { grep -qaF "jack-$(id -u):$other:" /dev/shm/jack-shm-registry; }
if ! registered || [[ -z $other_files ]]; then
  echo "FAIL other server: $other did not start (its log: $(tail -n 3 "$work/other/server.log"))"
  failures=$((failures + 1))
else
  started "$work/beside.txt" "$work/beside" midi_demo asio_demo
  during=0
  while kill -0 "$script" 2>/dev/null; do
    registered && ((++during))
    sleep 0.2
  done
  wait "$script" 2>/dev/null
  status=$?
  if ((status != 0)) || ((during == 0)) || ! registered || [[ $(ls /dev/shm | grep -F "$other" | sort) != "$other_files" ]] ||
     ! jack_lsp -s "$other" >/dev/null 2>&1; then
    echo "FAIL other server: status $status; $other registered during the demo: $during times; after:" \
      "$(registered && echo registered || echo 'not registered'), its files: $(ls /dev/shm | grep -F "$other" | tr '\n' ' ')"
    failures=$((failures + 1))
  fi
  sed "s/^/  beside: /" "$work/beside.txt"
fi
kill -TERM "$desktop" 2>/dev/null
wait "$desktop" 2>/dev/null

# An example whose own step fails (its patch cannot be copied) has its
# FAILED line, and the others run.
copy dangling
ln -sf "$work/nowhere.qevx" "$work/dangling/midi_demo.qevx"
demo dangling 1 "^midi_demo\.qevx: FAILED, the demo's own step for it ended with status 1: cp: " '^demo\.qevx: read through' \
  'The gallery FAILED'

# An output folder in which no folder can be made (immutable, where the file
# system and the account allow it; root writes into read-only folders): each
# example's own mkdir fails, and each has its FAILED line.
mkdir -p "$work/immutable.out"
if chattr +i "$work/immutable.out" 2>/dev/null; then
  status=0
  QEV_DEMO_BUILD=0 QEV_DEMO_BUILD_DIR=$build QEV_DEMO_OUTPUT=$work/immutable.out "$root/scripts/demo.sh" midi_demo demo \
    >"$work/immutable.txt" 2>&1 || status=$?
  chattr -i "$work/immutable.out"
  if ((status != 1)) || [[ $(grep -c "FAILED, the demo's own step for it ended with status 1: mkdir: " "$work/immutable.txt") != 2 ]]; then
    echo "FAIL immutable: status $status"
    failures=$((failures + 1))
  fi
  sed "s/^/  immutable: /" "$work/immutable.txt"
else
  echo "  immutable: skipped, this file system or account makes no folder immutable"
fi

# Two demos named one empty output folder: one writes it, the other is
# refused and changes nothing in it.
mkdir -p "$work/shared.out"
started "$work/first.txt" "$work/shared.out" midi_demo demo
first=$script
started "$work/second.txt" "$work/shared.out" midi_demo demo
second=$script
wait "$first" 2>/dev/null
statuses=$?
wait "$second" 2>/dev/null
statuses="$statuses $?"
if [[ $statuses != "0 2" && $statuses != "2 0" ]] || [[ $(ls "$work/shared.out" | tr '\n' ' ') != "demo midi_demo " ]] ||
   ! grep -qE "is being written by another demo|is not a new or empty folder" "$work/first.txt" "$work/second.txt"; then
  echo "FAIL shared: statuses $statuses, the folder holds: $(ls "$work/shared.out" | tr '\n' ' ')"
  failures=$((failures + 1))
fi
sed "s/^/  shared, first: /" "$work/first.txt"
sed "s/^/  shared, second: /" "$work/second.txt"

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
