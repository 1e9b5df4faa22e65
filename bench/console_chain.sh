#!/usr/bin/env bash
# Chains of kernel blocks run by the console host on a 1 kHz clock, pinned to
# one core, with the passes counted through the remote-control server:
# for each chain length, the passes per second that reach the tail and the
# console's CPU time per block activation, and its resident memory per block
# beside a 2-block chain.
#
# Usage: bench/console_chain.sh [--build DIR] [--tools DIR] [--core N] [--seconds S] [BLOCKS...]
#   --build DIR   the build whose QevConsole and QevKernel4.so run (default: build)
#   --tools DIR   the build whose qev_make_counted_chain and qev_remote_client
#                 are used (default: the same)
#   --core N      the core the console is pinned to (default: the last one)
#   --seconds S   the measured time of each run (default: 10)
#   BLOCKS        chain lengths (default: 1000 10000)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
tools=
core=$(($(nproc) - 1))
seconds=10
lengths=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --tools) tools=$(cd "$2" && pwd); shift 2 ;;
    --core) core=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) lengths+=("$1"); shift ;;
  esac
done
[ ${#lengths[@]} -gt 0 ] || lengths=(1000 10000)
tools=${tools:-$build}
bin=$build/bin
work=$(mktemp -d "${TMPDIR:-/tmp}/qev_console_chain.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The kernel's properties with the clock at 1 kHz (clock_period 10000 x 100 ns).
"$bin/QevConsole" --save-properties "$work/properties.qevl" --version >/dev/null 2>&1 || true
if [ ! -s "$work/properties.qevl" ]; then
  echo "QevConsole did not save its kernel properties" >&2
  exit 1
fi
python3 - "$work/properties.qevl" <<'EOF'
import re, sys
path = sys.argv[1]
text = open(path).read()
# The property's value follows its name within its item.
new, count = re.subn(r'(<name>clock_period</name>.*?<value>)[^<]*(</value>)', r'\g<1>10000\g<2>', text, flags=re.S)
if count != 1:
    sys.exit("no clock_period in " + path)
open(path, "w").write(new)
EOF

field() { sed -n "s/^$2:[[:space:]]*\([0-9]*\).*/\1/p" "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
remote() { "$tools/bin/qev_remote_client" --port "$port" --timeout 60000 "$@"; }
# The wall time in us and "passes.output = N", through one connection to the open patch.
sample() { echo "$(($(date +%s%N) / 1000)) us"; remote connect "$id" output passes output 2>&1; }

run() {
  local blocks=$1
  local patch=$work/chain_$blocks.qevx
  "$tools/bin/qev_make_counted_chain" "$bin/QevKernel4.so" "$patch" "$blocks" >/dev/null
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  taskset -c "$core" "$bin/QevConsole" "$patch" --nowindow --disable-esc --rcf-server --server-port "$port" \
    --server-path "$work" --load-properties "$work/properties.qevl" --max-execution-time $((seconds + 150)) \
    >"$work/console_$blocks.log" 2>&1 &
  console=$!
  id=
  for _ in $(seq 1200); do
    id=$(remote list 2>/dev/null | awk 'NR == 1 {print $1}') || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "blocks=$blocks: the console's server did not answer (log: $work/console_$blocks.log)" >&2
    kill "$console" 2>/dev/null || true
    return 1
  fi
  # Until the first pass has reached the counter (a long chain takes a while
  # to initialise), then two seconds in which the first passes warm the caches.
  for _ in $(seq 600); do
    sample | grep -q 'passes\.output = [0-9]' && break
    sleep 0.1
  done
  sleep 2
  local first second cpu0 cpu1
  cpu0=$(cpu_ticks "$console"); first=$(sample)
  sleep "$seconds"
  cpu1=$(cpu_ticks "$console"); second=$(sample)
  local rss
  rss=$(field "$console" VmRSS)
  kill -TERM "$console" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$console" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$console" 2>/dev/null || true
  wait "$console" 2>/dev/null || true
  python3 - "$blocks" "$first" "$second" "$cpu0" "$cpu1" "$(getconf CLK_TCK)" "$rss" <<'EOF'
import re, sys
blocks = int(sys.argv[1])
def parse(text):
    time = int(re.search(r'(-?\d+) us', text).group(1))
    total = int(re.search(r'passes\.output = (-?\d+)', text).group(1))
    return time, total
(t0, s0), (t1, s1) = parse(sys.argv[2]), parse(sys.argv[3])
cpu = (int(sys.argv[5]) - int(sys.argv[4])) / int(sys.argv[6])
passes = (s1 - s0) / blocks
elapsed = (t1 - t0) / 1e6
print(f"blocks={blocks} passes_per_second={passes / elapsed:.1f} "
      f"cpu_ns_per_activation={cpu * 1e9 / max(passes * blocks, 1):.1f} "
      f"cpu_percent_of_a_core={100 * cpu / elapsed:.1f} rss_kb={sys.argv[7]}")
EOF
}

echo "console on core $core; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for blocks in 2 "${lengths[@]}"; do
  run "$blocks"
done | tee "$work/results.txt"
# Resident memory per block beside the 2-block chain.
python3 - "$work/results.txt" <<'EOF'
import re, sys
rows = {}
for line in open(sys.argv[1]):
    m = re.match(r'blocks=(\d+) .*rss_kb=(\d+)', line)
    if m:
        rows[int(m.group(1))] = int(m.group(2))
base = rows.get(2)
for blocks, rss in sorted(rows.items()):
    if blocks > 2 and base is not None:
        print(f"blocks={blocks} rss_kb_per_block_beside_2={(rss - base) / (blocks - 2):.2f}")
EOF
