#!/bin/sh
# Builds the datatype-reader fuzz target with clang and runs it for a given time.
#   kernel/datatypes/fuzz/run_datatype_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The corpus and any
# crash inputs stay in the build folder (corpus/, artifacts/).
set -eu
seconds=${1:-600}
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
clang=${CLANGXX:-clang++-14}
mkdir -p "$build_dir/corpus" "$build_dir/artifacts"

# The tree's options carry a GCC-only flag; the wrapper drops it for clang.
wrapper="$build_dir/clang++-wrapper"
cat >"$wrapper" <<WRAPPER
#!/bin/sh
for arg do
  shift
  [ "\$arg" = "-fno-gnu-unique" ] && continue
  set -- "\$@" "\$arg"
done
exec $clang "\$@"
WRAPPER
chmod +x "$wrapper"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER="$wrapper" -DCMAKE_C_COMPILER=clang-14 \
  -DQEV_FUZZ=ON -DQEV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target qev_datatypes_fuzz -j8

"$build_dir/bin/qev_datatypes_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build_dir/artifacts/" "$build_dir/corpus"
