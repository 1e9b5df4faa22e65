#!/bin/sh
# Builds the project file reader's fuzz target with clang and runs it for a given time.
#   hosts/mobile/fuzz/run_project_reader_fuzz.sh [seconds] [build folder]
# Defaults: 600 seconds, build-fuzz under the source tree. The run starts from
# the demo project and the dictionary of the file's names; what it finds and
# any crash inputs stay in the build folder (qevrad_corpus/, qevrad_artifacts/).
# An input that takes more than 20 seconds counts as a hang and is kept too.
set -eu
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
seeds="$build_dir/qevrad_seeds"
mkdir -p "$seeds"
cp "$source_dir/examples/demo.qevrad" "$seeds/"
exec "$source_dir/scripts/run-fuzz-target.sh" qev_project_reader_fuzz "$seconds" "$build_dir" \
  "$build_dir/qevrad_corpus" "$build_dir/qevrad_artifacts" -max_len=65536 -timeout=20 -dict="$here/project_file.dict" \
  "$seeds"
