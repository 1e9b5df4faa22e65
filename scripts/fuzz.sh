#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each of them for a
# given time, all at once, from their seed corpora in the tree.
#   scripts/fuzz.sh [seconds] [target...]
# Default: 600 seconds, every target. A target's growing corpus, its log and
# any input that failed stay in build-fuzz/fuzz/<target>/ (a later run goes on
# from that corpus). Prints the inputs each target tried; exits non-zero when a
# target found a failing input. FUZZ_SEED fixes the fuzzers' random seed (the
# test script's short run then starts the same way wherever it runs);
# FUZZ_BUILD_ONLY=1 builds them and runs none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
dir=$root/build-fuzz
clang=${CLANGXX:-clang++-14}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_C_COMPILER="${clang/++/}" \
  -DQEV_FUZZ=ON -DQEV_BUILD_BENCH=OFF -DQEV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_start=$SECONDS
cmake --build "$dir" --target qev_fuzz_targets -j "$jobs"
echo "fuzz: build $((SECONDS - build_start)) s"
[[ ${FUZZ_BUILD_ONLY:-} == 1 ]] && exit 0

# fuzz_targets.txt: one line per target, tab-separated: name, options, seed folders.
mapfile -t lines <"$dir/fuzz_targets.txt"
pids=()
names=()
for line in "${lines[@]}"; do
  IFS=$'\t' read -r -a fields <<<"$line"
  name=${fields[0]}
  if (($#)) && [[ ! " $* " == *" $name "* ]]; then
    continue
  fi
  options=()
  [[ -n ${FUZZ_SEED:-} ]] && options+=("-seed=$FUZZ_SEED")
  seeds=()
  for field in "${fields[@]:1}"; do
    [[ -z $field ]] && continue
    if [[ $field == -* ]]; then options+=("$field"); else seeds+=("$field"); fi
  done
  work=$dir/fuzz/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  # Lower priority: the machine is shared with builds and tests.
  nice -n 10 "$dir/bin/$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -artifact_prefix="$work/artifacts/" "${options[@]}" "$work/corpus" "${seeds[@]}" >"$work/log.txt" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log=$dir/fuzz/$name/log.txt
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=$((failed + 1)); fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(find "$dir/fuzz/$name/corpus" -type f | wc -l)
  echo "fuzz: $name ${seconds}s: ${execs:-?} inputs tried, corpus $corpus, $result"
  if [[ $result == FAILED ]]; then
    grep -E 'ERROR|SUMMARY|Test unit written|deadly signal' "$log" | head -20 || true
  fi
done
echo "fuzz: $(( ${#names[@]} - failed )) passed, $failed failed"
((failed == 0))
