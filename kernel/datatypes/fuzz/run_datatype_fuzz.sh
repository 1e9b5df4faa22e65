#!/bin/sh
# Builds the datatype-reader fuzz target with clang and runs it for a given time.
#   kernel/datatypes/fuzz/run_datatype_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The corpus and any
# crash inputs stay in the build folder (corpus/, artifacts/).
set -eu
seconds=${1:-600}
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
exec "$source_dir/scripts/run-fuzz-target.sh" qev_datatypes_fuzz "$seconds" "$build_dir" \
  "$build_dir/corpus" "$build_dir/artifacts"
