#!/usr/bin/env bash
# Checks the layering of the includes (scripts/check-layers.sh), then builds the
# tree and runs its tests: first the normal build (build/), then the
# AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/), then each
# fuzz target for a minute (clang build in build-fuzz/, scripts/fuzz.sh).
#   scripts/test.sh           all three
#   scripts/test.sh --fast    the normal build only
#   scripts/test.sh --asan    the sanitizer build only
#   scripts/test.sh --fuzz    the fuzz targets only
# Extra arguments after -- go to ctest (e.g. -- -R Worker).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Before anything is built: no include runs up the layers.
"$root/scripts/check-layers.sh"
"$root/scripts/install-deps.sh"

modes=(normal asan fuzz)
fuzz_seconds=60
ctest_args=()
while (($#)); do
  case $1 in
    --fast) modes=(normal) ;;
    --asan) modes=(asan) ;;
    --fuzz) modes=(fuzz) ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "test.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(nproc)
# Let ccache serve any checkout of the tree, whatever folder it is in.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
for mode in "${modes[@]}"; do
  if [[ $mode == fuzz ]]; then
    echo "== fuzz targets (${fuzz_seconds} s each, all at once)"
    FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_BUILD_JOBS=$jobs "$root/scripts/fuzz.sh" "$fuzz_seconds"
    continue
  fi
  if [[ $mode == normal ]]; then
    dir=$root/build
    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEV_WERROR=ON)
  else
    dir=$root/build-asan
    opts=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQEV_SANITIZE=ON -DQEV_BUILD_BENCH=OFF)
  fi
  echo "== $mode build ($dir)"
  cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $mode tests"
  # intercept_tls_get_addr=0: the leak checker's record of dynamic TLS blocks goes
  # stale in a process whose modules made thread-locals (a garbage range at the
  # exit's check, and the checker itself crashes); threads' static TLS and
  # stacks are still scanned.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "${ctest_args[@]}"
done
