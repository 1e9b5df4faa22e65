#!/usr/bin/env bash
# Checks the layering of the includes (scripts/check-layers.sh), then builds the
# tree and runs its tests: first the normal build (build/), then the
# AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/), then each
# fuzz target for a minute (clang build in build-fuzz/, scripts/fuzz.sh), then
# the ThreadSanitizer build of the test programs marked THREAD_SANITIZED (the
# remote, patch, subpatch and engine tests and what they run: build-tsan/,
# target qev_tsan_tests) and their cases (label tsan).
#   scripts/test.sh           all four
#   scripts/test.sh --fast    the normal build only
#   scripts/test.sh --asan    the sanitizer build only
#   scripts/test.sh --tsan    the ThreadSanitizer phase only
#   scripts/test.sh --fuzz    the fuzz targets only
# Extra arguments after -- go to ctest (e.g. -- -R Worker).
# The services that tests need (PostgreSQL, JACK, the message broker, an X
# server: scripts/services.sh) are started once, for the tests labelled with
# them, and stopped at the end, also when a build or a test fails. At the end
# a table gives the time of each phase and ccache's hits in each build.
# When all three run, each build after the first is made in the background,
# at a lower priority, while the tests of the one before run: the tests leave
# most of the cores idle (they wait on clocks, servers and each other), and
# the build takes what they leave. A background build's output goes to a log
# in its folder, shown when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/services.sh
source "$root/scripts/services.sh"

phases=()
# The cases of each test phase that failed and passed when run again, and
# whether a test phase ran.
failed_once_lines=() tests_ran=0
# phase <name> <command...>: runs a phase and records its time.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  phases+=("$(printf '%-28s %5d s' "$name" $((SECONDS - start)))")
  return $status
}
# ccache's hits in one build, from the log of that build's compiles alone
# (CCACHE_STATSLOG: other builds on the machine do not count).
ccache_line() {
  local log=$1 mode=$2 hits misses
  [[ -f $log ]] || return 0
  hits=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$log" || true)
  misses=$(grep -c '^cache_miss$' "$log" || true)
  if ((hits + misses > 0)); then
    phases+=("$(printf '  ccache %-19s %5d of %d compiles hit (%d%%)' "$mode:" "$hits" $((hits + misses)) $((hits * 100 / (hits + misses))))")
  fi
}
# The build made in the background, if any: its mode, process and log.
background_mode='' background_pid='' background_log=''
# Ends a background build and everything it started (a failed test or an
# interrupt ends the run).
stop_background_build() {
  [[ -n $background_pid ]] || return 0
  kill_tree() { local child; for child in $(pgrep -P "$1"); do kill_tree "$child"; done; kill "$1" 2>/dev/null || true; }
  kill_tree "$background_pid"
  wait "$background_pid" 2>/dev/null || true
  background_pid=
}

report() {
  local status=$?
  stop_background_build
  qev_services_stop
  if ((${#phases[@]})); then
    echo "== phases ($(nproc) cores)"
    printf '%s\n' "${phases[@]}"
  fi
  if ((${#failed_once_lines[@]})); then
    echo "== cases that failed once (each a fault to mend, as one that fails twice)"
    printf '%s\n' "${failed_once_lines[@]}"
  elif ((tests_ran)); then
    echo "== cases that failed once: none"
  fi
  exit $status
}
trap report EXIT
trap 'exit 130' INT TERM

# Before anything is built: no include runs up the layers.
phase "layer check" "$root/scripts/check-layers.sh"
phase "install-deps" "$root/scripts/install-deps.sh"

# The three builds take about 21 GB (normal 4.3, sanitizer 15, fuzz 0.9) and
# the tests up to 2 GB more at a time (kernel folders of their own): say what
# was free at the start, so that a build that stops on a full disk is not
# taken for a fault of the tree.
free_gb=$(df -P -BG "$root" | awk 'NR == 2 {print $4 + 0}')
phases+=("$(printf '%-28s %5d GB' "disk free at start" "$free_gb")")
if ((free_gb < 24)); then
  echo "test.sh: only $free_gb GB free on the disk of $root; the normal, sanitizer and fuzz builds and their tests need about 24 GB" >&2
fi

modes=(normal asan fuzz tsan)
fuzz_seconds=60
ctest_args=()
while (($#)); do
  case $1 in
    --fast) modes=(normal) ;;
    --asan) modes=(asan) ;;
    --tsan) modes=(tsan) ;;
    --fuzz) modes=(fuzz) ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "test.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(nproc)
# Let ccache serve any checkout of the tree, whatever folder it is in.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
# The normal, sanitizer and fuzz builds together need more than ccache's
# default of 5 GB once the catalogs grow: at least 20 GB, unless more is set.
if [[ -z ${CCACHE_MAXSIZE:-} ]] && command -v ccache >/dev/null; then
  size=$(ccache -k max_size 2>/dev/null | awk '{n = $1 + 0; u = toupper(substr($1, length($1)))
    if (u == "T") n *= 1024; else if (u == "M") n /= 1024; else if (u == "K") n /= 1048576; print int(n)}')
  ((${size:-0} >= 20)) || export CCACHE_MAXSIZE=20G
fi
# The sanitizer build's tests run at most one per QEV_ASAN_TEST_MIB of
# available memory (1024 unless set) as well as one per core: under the
# sanitizers a test takes several times its normal memory, and a machine short
# of it refuses threads and breaks the leak checker. Available is the least of
# the machine's and, in a container, what its memory control group has left.
available_mib() {
  local mib limit usage
  mib=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
  for pair in /sys/fs/cgroup/memory.max:/sys/fs/cgroup/memory.current \
              /sys/fs/cgroup/memory/memory.limit_in_bytes:/sys/fs/cgroup/memory/memory.usage_in_bytes; do
    limit=$(cat "${pair%%:*}" 2>/dev/null) || continue
    usage=$(cat "${pair##*:}" 2>/dev/null) || continue
    [[ $limit =~ ^[0-9]+$ && $usage =~ ^[0-9]+$ ]] || continue  # "max": no limit
    ((limit / 1048576 < mib + usage / 1048576)) && mib=$(((limit - usage) / 1048576))
    break
  done
  echo $((mib > 0 ? mib : 0))
}
# jobs_by_memory <MiB a job>: one job per core, and at most one per that much
# of the available memory (at least one).
jobs_by_memory() {
  local by_memory
  by_memory=$(($(available_mib) / $1))
  ((by_memory >= 1)) || by_memory=1
  echo $((by_memory < jobs ? by_memory : jobs))
}
asan_jobs() { jobs_by_memory "${QEV_ASAN_TEST_MIB:-1024}"; }
# A build's compiles run at most one per QEV_BUILD_JOB_MIB of available memory
# (1536 unless set) as well: a batch of test sources takes up to 1.4 GB under
# the sanitizers, and a build beside the tests of the one before shares the
# memory with them.
build_jobs() { jobs_by_memory "${QEV_BUILD_JOB_MIB:-1536}"; }

run_tests() {
  local dir=$1 test_jobs=$2 mode=$3 services
  local filter=("${@:4}")
  tests_ran=1
  mapfile -t services < <(qev_services_of_tests "$dir")
  if ((${#services[@]})); then
    qev_services_start "${services[@]}" || { echo "test.sh: a service the tests need did not start" >&2; return 1; }
  fi
  # intercept_tls_get_addr=0: the leak checker's record of dynamic TLS blocks goes
  # stale in a process whose modules made thread-locals (a garbage range at the
  # exit's check, and the checker itself crashes); threads' static TLS and
  # stacks are still scanned.
  # QEV_SERVICES_REQUIRED: here a test that finds its service missing fails
  # (by hand, without the service, some skip with a message).
  # When a test failed, the services' logs (with those of the JACK servers the
  # tests started of their own) are kept in the build folder: the stop removes
  # the services' folder.
  # The tests' temporary files go to a folder of this run's own, removed at its
  # end: a test ended by a crash or its timeout leaves its folder behind, and a
  # few keep one for their process's life (the plug-ins they load from it).
  local status=0 tmp failed_once=0 failed first still once count
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/qev-tests.XXXXXX")
  # ctest in this run's environment, with the options given.
  ctest_in_run() {
    TMPDIR=$tmp QEV_SERVICES_REQUIRED=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$dir" --output-on-failure --timeout 300 "$@" "${ctest_args[@]}"
  }
  ctest_in_run -j "$test_jobs" "${filter[@]}" || status=$?
  # The cases that failed run once more, alone: a case that passes then is
  # named as one that failed once (its first output, stacks of a time-out
  # included, is above), and the phase passes; one that fails again fails it.
  # A case that fails once is a fault as one that fails twice: the summary
  # counts and names them (failed_once_lines, shown by report).
  if ((status != 0)) && [[ -f $dir/Testing/Temporary/LastTestsFailed.log ]]; then
    first=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log")
    failed=$(tr '\n' ' ' <<<"$first")
    echo "test.sh: these failed and run once more, one at a time: $failed"
    still=
    if ctest_in_run --rerun-failed "${filter[@]}"; then
      echo "test.sh: FAILED ONCE, PASSED WHEN RUN AGAIN: $failed"
      status=0
    elif [[ -f $dir/Testing/Temporary/LastTestsFailed.log ]]; then
      still=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log")
    fi
    once=$(comm -23 <(sort <<<"$first") <(sort <<<"$still") | grep -v '^$' || true)
    count=$(grep -c . <<<"$once" || true)
    if ((count > 0)); then
      failed_once=1
      failed_once_lines+=("$(printf '%-28s %5d: %s' "$mode: failed once" "$count" "$(tr '\n' ' ' <<<"$once")")")
    fi
  fi
  rm -rf "$tmp"
  # The logs of a run in which a case failed, even once, stay with the build.
  if ((status != 0 || failed_once)); then
    rm -rf "$dir/service-logs"
    qev_services_keep_logs "$dir/service-logs"
  fi
  return $status
}

build_dir() { [[ $1 == normal ]] && echo "$root/build" || echo "$root/build-$1"; }
stats_log() { echo "$(build_dir "$1")/ccache-stats.log"; }

# build_step <mode>: configures and builds one tree (for fuzz, the fuzz
# targets' build alone), with ccache's log of that build's own compiles.
build_step() {
  local mode=$1 dir opts
  dir=$(build_dir "$mode")
  mkdir -p "$dir"
  local -x CCACHE_STATSLOG
  CCACHE_STATSLOG=$(stats_log "$mode")
  case $mode in
    fuzz) FUZZ_BUILD_ONLY=1 FUZZ_BUILD_JOBS=$(build_jobs) "$root/scripts/fuzz.sh"; return ;;
    normal) opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEV_WERROR=ON) ;;
    # -Og: g++ compiles the sanitizers' instrumentation in little more than
    # half the time of -O1 (a batch of eight test sources 46 s against 86),
    # and the tests run about as fast.
    asan) opts=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1" -DQEV_SANITIZE=ON -DQEV_BUILD_BENCH=OFF -DQEV_WERROR=ON) ;;
    # Only the programs of the phase: the whole tree under ThreadSanitizer
    # would cost as much as the sanitizer build again.
    tsan) opts=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
                -DQEV_SANITIZE_THREAD=ON -DQEV_BUILD_BENCH=OFF -DQEV_WERROR=ON) ;;
  esac
  cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
  if [[ $mode == tsan ]]; then
    cmake --build "$dir" -j "$(build_jobs)" -t qev_tsan_tests
  else
    cmake --build "$dir" -j "$(build_jobs)"
  fi
}

# start_background_build <mode...>: the builds one after the other, in one
# background job.
start_background_build() {
  local mode dir
  background_mode="$*"
  for mode in "$@"; do
    dir=$(build_dir "$mode")
    mkdir -p "$dir"
    rm -f "$(stats_log "$mode")" "$dir/build.log.time" "$dir/build.log.status"
    echo "== $mode build, in the background (its log: $dir/build.log)"
  done
  (
    renice -n 10 -p "$BASHPID" >/dev/null
    for mode in "$@"; do
      start=$SECONDS status=0
      log=$(build_dir "$mode")/build.log
      build_step "$mode" >"$log" 2>&1 || status=$?
      printf '%-28s %5d s\n' "$mode: build (background)" $((SECONDS - start)) >"$log.time"
      echo $status >"$log.status"
      ((status == 0)) || exit $status
    done
  ) &
  background_pid=$!
}
# finish_background_build: waits for them; shows the end of the log of one
# that failed.
finish_background_build() {
  [[ -n $background_pid ]] || return 0
  local status=0 mode log
  wait "$background_pid" || status=$?
  background_pid=
  for mode in $background_mode; do
    log=$(build_dir "$mode")/build.log
    [[ -f $log.time ]] && phases+=("$(cat "$log.time")")
    ccache_line "$(stats_log "$mode")" "$mode"
    if [[ -f $log.status && $(cat "$log.status") != 0 ]]; then
      echo "test.sh: the $mode build failed; the end of its log ($log):" >&2
      tail -n 80 "$log" >&2
    fi
  done
  return $status
}
test_step() {
  local mode=$1 dir test_jobs filter=()
  dir=$(build_dir "$mode")
  [[ $mode == normal ]] && test_jobs=$jobs || test_jobs=$(asan_jobs)
  # The ThreadSanitizer build holds the phase's programs alone.
  [[ $mode == tsan ]] && filter=(-L '^tsan$')
  echo "== $mode tests (ctest -j $test_jobs)"
  phase "$mode: tests (-j $test_jobs)" run_tests "$dir" "$test_jobs" "$mode" "${filter[@]}"
}
fuzz_step() {
  echo "== fuzz targets (${fuzz_seconds} s each, all at once)"
  FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_BUILD_JOBS=$(build_jobs) phase "fuzz: run" "$root/scripts/fuzz.sh" "$fuzz_seconds"
}

run_start=$SECONDS
if [[ ${modes[*]} == "normal asan fuzz tsan" ]]; then
  echo "== normal build ($root/build)"
  rm -f "$(stats_log normal)"
  phase "normal: build" build_step normal
  ccache_line "$(stats_log normal)" normal
  start_background_build asan
  test_step normal
  finish_background_build
  start_background_build fuzz tsan
  test_step asan
  finish_background_build
  fuzz_step
  test_step tsan
else
  for mode in "${modes[@]}"; do
    echo "== $mode build"
    rm -f "$(stats_log "$mode")"
    phase "$mode: build" build_step "$mode"
    ccache_line "$(stats_log "$mode")" "$mode"
    if [[ $mode == fuzz ]]; then fuzz_step; else test_step "$mode"; fi
  done
fi
phases+=("$(printf '%-28s %5d s' "whole run" $((SECONDS - run_start)))")
