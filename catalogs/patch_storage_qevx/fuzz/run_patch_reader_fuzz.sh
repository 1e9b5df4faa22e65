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
exec "$source_dir/scripts/run-fuzz-target.sh" qev_patch_reader_fuzz "$seconds" "$build_dir" \
  "$build_dir/qevx_corpus" "$build_dir/qevx_artifacts" -max_len=65536 -dict="$here/patch_document.dict" \
  "$here/corpus" "$here/../test_data"
