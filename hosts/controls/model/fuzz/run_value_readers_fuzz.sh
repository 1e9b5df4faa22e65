#!/bin/sh
# Builds the property model's text-reader fuzz target with clang and runs it for
# a given time.
#   hosts/controls/model/fuzz/run_value_readers_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The corpus and any
# crash inputs stay in the build folder (value_corpus/, value_artifacts/).
set -eu
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
exec "$source_dir/scripts/run-fuzz-target.sh" qev_value_readers_fuzz "$seconds" "$build_dir" \
  "$build_dir/value_corpus" "$build_dir/value_artifacts" -dict="$here/value_texts.dict"
