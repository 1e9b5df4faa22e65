#!/usr/bin/env bash
# QevraGUI's time to its first window: from the program's start to its main
# window ("Qevra") being viewable on a virtual display of the run's own,
# polled every 2 ms. Each round starts every build's QevraGUI once,
# interleaved, pinned to the same cores, with a settings folder of the run's
# own; the figure is the median of the rounds in milliseconds.
#   bench/gui_first_window.sh [rounds] <build folder> [<build folder> ...]
# QEV_BENCH_CPUS (default 0,1) names the cores.
set -euo pipefail
. "$(dirname "$0")/median.sh"
rounds=${1:-10}
shift
builds=("$@")
cpus=${QEV_BENCH_CPUS:-0,1}
work=$(mktemp -d)
display=:$((200 + RANDOM % 500))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1

# ms <gui>: one start to the viewable main window, then the program is ended.
ms() {
  local t0 t1 gui
  t0=$(date +%s%N)
  HOME=$work DISPLAY=$display taskset -c "$cpus" "$1" >/dev/null 2>&1 &
  gui=$!
  until DISPLAY=$display xwininfo -name Qevra 2>/dev/null | grep -q 'IsViewable'; do
    sleep 0.002
    if ! kill -0 "$gui" 2>/dev/null; then echo "failed"; return; fi
  done
  t1=$(date +%s%N)
  kill "$gui" 2>/dev/null || true
  wait "$gui" 2>/dev/null || true
  echo $(((t1 - t0) / 1000))
}

declare -A samples
for ((r = 0; r < rounds; r++)); do
  for build in "${builds[@]}"; do
    samples[$build]+=" $(ms "$build/bin/QevraGUI")"
  done
done
echo "rounds $rounds, cores $cpus, display $display (medians, ms to the first window)"
for build in "${builds[@]}"; do
  echo "$build $(echo "${samples[$build]}" | median)"
done
