#!/bin/sh
# Builds the base-datatypes fuzz target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on the module's library and the primitives) and
# runs it for a given time.
#   catalogs/base_datatypes/fuzz/run_base_datatypes_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The run starts from
# the seeds kept in the tree (fuzz/corpus: targa files, init-info texts and
# blocks, image blocks); what the run finds and any crash inputs stay in the
# build folder (base_corpus/, base_artifacts/).
set -eu
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
exec "$source_dir/scripts/run-fuzz-target.sh" qev_base_datatypes_fuzz "$seconds" "$build_dir" \
  "$build_dir/base_corpus" "$build_dir/base_artifacts" -max_len=65536 "$here/corpus"
