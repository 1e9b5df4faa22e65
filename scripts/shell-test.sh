# What the shell tests share, sourced first with the test's name
# (source "$(dirname "$0")/shell-test.sh" <name>): `set -u`, `here` (the test
# script's folder), `work` (a folder of the test's own, removed at exit),
# `fail <what>` (says a failure and counts it) and `end_of_test` (says that
# all passed, or exits 1 after any failure).
set -u
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qev_$1.XXXXXX")
test_name=$1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
end_of_test() {
  ((failures == 0)) && echo "$test_name: all passed"
  exit $((failures > 0))
}
