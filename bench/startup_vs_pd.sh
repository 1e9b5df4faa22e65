#!/usr/bin/env bash
# Start-up beside Pd's, measured in the same run on the same cores:
#   pd       Pd started in batch mode on a chain of 500 [+ 1] objects fired once
#            by [loadbang], quitting at once (start + load + exit);
#   chain    QevConsole started on a chain of 1000 kernel blocks (qev_make_chain),
#            loaded and ended with no repetition (start + load + exit);
#   chain_once  the same chain run once, as Pd's batch run fires its chain
#            once: one repetition of a run time of 20 ms, which is taken out
#            of the figure (start + load + Init + Check + the start pass + the
#            stop + exit);
#   demo     QevConsole on examples/demo.qevx, the same way, with its peak
#            resident memory (demo_peak_rss, MB, the median of the rounds);
#   xerces, icu  a program that only opens Debian's XML parser library (with
#            the network stack it links: curl, GnuTLS, Kerberos, LDAP ...), or
#            only the ICU library that the parser's transcoding needs: what a
#            start would pay that mapped the parser (the console's starts map
#            neither: the XML part QevXml.so loads at the first document the
#            plain reader declines).
# Each round runs every program once, interleaved, pinned to the same cores;
# the figure is the median of the rounds in milliseconds. With a second build
# folder the same programs of that build run in the same rounds (the baseline:
# the build of the tree whose run docs/benchmarks.md records last), and the
# ratios to it close the figures.
#   bench/startup_vs_pd.sh [build folder] [rounds] [baseline build folder]
# QEV_BENCH_CPUS (default 0,1) names the cores.
set -euo pipefail
. "$(dirname "$0")/median.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-15}
baseline=${3:-}
cpus=${QEV_BENCH_CPUS:-0,1}
if ! command -v pd >/dev/null && [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq puredata-core >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Pd chain: [loadbang] -> [f 1] -> 500 x [+ 1], then "pd quit".
python3 - "$work/chain500.pd" <<'EOF'
import sys
n = 500
lines = ["#N canvas 0 0 450 300 12;", "#X obj 10 10 loadbang;", "#X obj 10 30 t b b;", "#X obj 10 50 f 1;"]
first = 3
lines += [f"#X obj 10 {70 + i} + 1;" for i in range(n)]
quit_msg = first + n
lines.append("#X msg 200 30 \\; pd quit;")
links = [(0, 0, 1, 0), (1, 1, 2, 0), (2, 0, first, 0), (1, 0, quit_msg, 0)]
links += [(first + i, 0, first + i + 1, 0) for i in range(n - 1)]
lines += [f"#X connect {a} {b} {c} {d};" for a, b, c, d in links]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
EOF

"$build/bin/qev_make_chain" "$build/bin/QevKernel4.so" "$work/chain1000.qevx" 1000 head >/dev/null
cp "$root/examples/demo.qevx" "$work/demo.qevx"
printf '#include <dlfcn.h>\nint main(int c, char** v) { return c > 1 && dlopen(v[1], RTLD_NOW) ? 0 : 1; }\n' >"$work/open.c"
cc -O2 -o "$work/open" "$work/open.c" -ldl

# A run that fails is no figure: the script stops with the command and its status.
failed() {
  echo "startup_vs_pd.sh: exit status $1 of: ${*:2}" >&2
  exit 1
}

# kb <command...>: the peak resident memory of one run in kilobytes.
kb() {
  local out status=0
  out=$(/usr/bin/time -f %M taskset -c "$cpus" "$@" 2>&1 >/dev/null) || status=$?
  [ "$status" = 0 ] || failed "$status" "$@"
  echo "$out" | tail -1
}

# ms <command...>: the wall time of one run in milliseconds.
ms() {
  local t0 t1 status=0
  t0=$(date +%s%N)
  taskset -c "$cpus" "$@" >/dev/null 2>&1 || status=$?
  t1=$(date +%s%N)
  [ "$status" = 0 ] || failed "$status" "$@"
  echo $(((t1 - t0) / 1000))
}

declare -A samples
names=(pd chain chain_once demo xerces icu)
[ -n "$baseline" ] && names+=(baseline_chain baseline_demo)
rss_names=(demo)
[ -n "$baseline" ] && rss_names+=(baseline_demo)
declare -A rss
# No repetition: the console starts, loads the patch and ends. (A run time
# bounds the patch's Init and Check too, so a run cut to 1 ms ends in its
# Check with status 250.)
console_args=(--nowindow --num-repetitions 0)
# One repetition: the run time bounds the Init and Check as well, which a
# 1000-block chain passes in a few milliseconds; the wait phase (the run time)
# is no part of the figure.
once_seconds=0.02
once_args=(--nowindow --num-repetitions 1 --max-execution-time "$once_seconds")
once_us=$(python3 -c "print(int($once_seconds * 1e6))")
for ((r = 0; r < rounds; r++)); do
  samples[pd]+=" $(ms pd -nogui -noaudio -nomidi -batch "$work/chain500.pd")"
  samples[chain]+=" $(ms "$build/bin/QevConsole" "$work/chain1000.qevx" "${console_args[@]}")"
  samples[chain_once]+=" $(($(ms "$build/bin/QevConsole" "$work/chain1000.qevx" "${once_args[@]}") - once_us))"
  samples[demo]+=" $(ms "$build/bin/QevConsole" "$work/demo.qevx" "${console_args[@]}")"
  rss[demo]+=" $(kb "$build/bin/QevConsole" "$work/demo.qevx" "${console_args[@]}")"
  samples[xerces]+=" $(ms "$work/open" libxerces-c-3.2.so)"
  samples[icu]+=" $(ms "$work/open" libicuuc.so.72)"
  if [ -n "$baseline" ]; then
    samples[baseline_chain]+=" $(ms "$baseline/bin/QevConsole" "$work/chain1000.qevx" "${console_args[@]}")"
    samples[baseline_demo]+=" $(ms "$baseline/bin/QevConsole" "$work/demo.qevx" "${console_args[@]}")"
    rss[baseline_demo]+=" $(kb "$baseline/bin/QevConsole" "$work/demo.qevx" "${console_args[@]}")"
  fi
done

echo "rounds $rounds, cores $cpus (medians, ms)"
for name in "${names[@]}"; do
  echo "$name $(echo "${samples[$name]}" | median)"
done
# The medians of kilobytes, in megabytes (median divides by 1000).
for name in "${rss_names[@]}"; do
  echo "${name}_peak_rss_mb $(echo "${rss[$name]}" | median)"
done
pd_ms=$(echo "${samples[pd]}" | median)
chain_ms=$(echo "${samples[chain]}" | median)
once_ms=$(echo "${samples[chain_once]}" | median)
python3 -c "print('chain_over_pd', round($chain_ms / $pd_ms, 2), 'chain_once_over_pd', round($once_ms / $pd_ms, 2))"
if [ -n "$baseline" ]; then
  over() { python3 -c "print(round($(echo "${samples[$1]}" | median) / $(echo "${samples[$2]}" | median), 3))"; }
  echo "chain_over_baseline $(over chain baseline_chain) demo_over_baseline $(over demo baseline_demo)"
fi
objects() { LD_DEBUG=files "$work/open" "$1" 2>&1 | grep -c 'generating link map'; }
echo "objects_mapped xerces $(objects libxerces-c-3.2.so) icu $(objects libicuuc.so.72)"
