#!/bin/sh
# Builds one libFuzzer target of the tree with clang (a configuration of its own
# with QEV_FUZZ on) and runs it for a given time.
#   scripts/run-fuzz-target.sh <target> <seconds> <build folder> <corpus folder> <artifact folder>
#                              [libFuzzer options and further seed folders]
# The fuzz scripts beside the targets call it with their own folders and options.
# New inputs go to the corpus folder; the seed folders are only read.
set -eu
target=$1
seconds=$2
build_dir=$3
corpus_dir=$4
artifact_dir=$5
shift 5
source_dir=$(cd "$(dirname "$0")/.." && pwd)
clang=${CLANGXX:-clang++-14}
mkdir -p "$build_dir" "$corpus_dir" "$artifact_dir"

# The tree's options carry a GCC-only flag; the wrapper drops it for clang.
wrapper="$build_dir/clang++-wrapper"
printf '#!/bin/sh\nfor arg do\n  shift\n  [ "$arg" = "-fno-gnu-unique" ] && continue\n  set -- "$@" "$arg"\ndone\nexec %s "$@"\n' \
  "$clang" >"$wrapper"
chmod +x "$wrapper"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER="$wrapper" -DCMAKE_C_COMPILER=clang-14 \
  -DQEV_FUZZ=ON -DQEV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target "$target" -j6

"$build_dir/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$artifact_dir/" "$corpus_dir" "$@"
