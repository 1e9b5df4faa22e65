#!/bin/sh
# Builds the patch reader's fuzz target with clang and runs it for a given time.
#   catalogs/patch_storage_qevx/fuzz/run_patch_reader_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The run starts from
# the seeds kept in the tree (fuzz/corpus: documents at and beyond the depth
# bound of nested subpatches) and the hand-written test documents; what the run
# finds and any crash inputs stay in the build folder (qevx_corpus/,
# qevx_artifacts/). Inputs up to 64 KiB reach past the nesting bound.
set -eu
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
clang=${CLANGXX:-clang++-14}
mkdir -p "$build_dir/qevx_corpus" "$build_dir/qevx_artifacts"

# The tree's options carry a GCC-only flag; the wrapper drops it for clang.
wrapper="$build_dir/clang++-wrapper"
printf '#!/bin/sh\nfor arg do\n  shift\n  [ "$arg" = "-fno-gnu-unique" ] && continue\n  set -- "$@" "$arg"\ndone\nexec %s "$@"\n' \
  "$clang" >"$wrapper"
chmod +x "$wrapper"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER="$wrapper" -DCMAKE_C_COMPILER=clang-14 \
  -DQEV_FUZZ=ON -DQEV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target qev_patch_reader_fuzz -j6

"$build_dir/bin/qev_patch_reader_fuzz" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 \
  -dict="$here/patch_document.dict" -artifact_prefix="$build_dir/qevx_artifacts/" "$build_dir/qevx_corpus" \
  "$here/corpus" "$here/../test_data"
