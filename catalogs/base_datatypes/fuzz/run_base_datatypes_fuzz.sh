#!/bin/sh
# Builds the base-datatypes fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a given time on a copy of the
# seed corpus in fuzz/corpus.
#   catalogs/base_datatypes/fuzz/run_base_datatypes_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The corpus grown and
# any crash inputs stay in the build folder (base_corpus/, base_artifacts/).
set -eu
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
clang=${CLANGXX:-clang++-14}
mkdir -p "$build_dir/base_corpus" "$build_dir/base_artifacts"
cp -n "$here"/corpus/* "$build_dir/base_corpus/" 2>/dev/null || true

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
  -DQEV_FUZZ=ON -DQEV_SANITIZE=OFF -DQEV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target qev_base_datatypes_fuzz -j6

ASAN_OPTIONS=detect_leaks=1 "$build_dir/bin/qev_base_datatypes_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -max_len=65536 -artifact_prefix="$build_dir/base_artifacts/" "$build_dir/base_corpus"
