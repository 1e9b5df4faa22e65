#!/bin/sh
# Builds the blob binary-form fuzz target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on the module's library) and runs it for a given
# time.
#   catalogs/base_datatypes/fuzz/run_blob2d_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The run starts from
# the seeds kept in the tree (fuzz/blob2d_corpus); what it finds and any crash
# inputs stay in the build folder (blob2d_corpus/, blob2d_artifacts/).
set -eu
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
exec "$source_dir/scripts/run-fuzz-target.sh" qev_blob2d_fuzz "$seconds" "$build_dir" \
  "$build_dir/blob2d_corpus" "$build_dir/blob2d_artifacts" -max_len=65536 "$here/blob2d_corpus"
