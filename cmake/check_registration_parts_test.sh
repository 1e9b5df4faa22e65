#!/usr/bin/env bash
# The check of registration parts (check_registration_parts.py) fails on a
# module folder holding a registration part that links a third-party library,
# naming the module and the library, and passes on one whose module links none.
#   check_registration_parts_test.sh KERNEL_FOLDER OFFENDING_MODULE CLEAN_MODULE
set -u
here=$(cd "$(dirname "$0")" && pwd)
kernel=$1 offending=$2 clean=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/offending" "$work/clean"
cp "$offending" "$work/offending/"
cp "$offending" "$work/offending/$(basename "${offending%.so}")_impl.so"  # an implementation part may link it
cp "$clean" "$work/clean/"
status=0
out=$("$here/check_registration_parts.py" "$kernel" "$work/offending" 2>&1)
code=$?
name=$(basename "$offending")
if [ $code -ne 1 ]; then echo "expected exit 1 on $name, got $code: $out"; status=1; fi
if ! grep -q "registration part $name links libcairo" <<<"$out"; then
  echo "the failure does not name $name and libcairo: $out"; status=1
fi
if grep -q "_impl.so" <<<"$out"; then echo "an implementation part was checked: $out"; status=1; fi
out=$("$here/check_registration_parts.py" "$kernel" "$work/clean" 2>&1)
code=$?
if [ $code -ne 0 ]; then echo "expected exit 0 on $(basename "$clean"), got $code: $out"; status=1; fi
out=$("$here/check_registration_parts.py" "$kernel" "$work/none" 2>&1)
code=$?
if [ $code -ne 2 ]; then echo "expected exit 2 on a missing folder, got $code: $out"; status=1; fi
[ $status -eq 0 ] && echo "check of registration parts: fails on $name, passes on $(basename "$clean")"
exit $status
