#!/usr/bin/env bash
# Installs what is missing, builds the console host with the kernel library
# and the patch storage, and runs the demo patch examples/demo.qevx through
# QevConsole: three repetitions of two seconds each, without windows.
#   scripts/demo.sh                 the demo as above
#   scripts/demo.sh -- <options>    QevConsole options instead of the defaults
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

options=(--nowindow --num-repetitions 3 --max-execution-time 2)
if (($#)) && [[ $1 == -- ]]; then
  shift
  options=("$@")
fi

dir=$root/build
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEV_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target QevConsole QevKernel4 QevPatchStorageQevx_registration
"$dir/bin/QevConsole" "$root/examples/demo.qevx" "${options[@]}"
