#!/usr/bin/env bash
# Reports the slowest tests of the last ctest run in a build folder: the
# ctest entries (each a few tests of one suite in one process) from ctest's
# own log, and the single tests from the GoogleTest XML the entries wrote.
#
#   scripts/slowest-tests.sh BUILD-FOLDER [COUNT]     (default 10)
set -euo pipefail
build=$1
count=${2:-10}
# The first lines, reading all of them: head would close the pipe early and
# fail the pipeline under pipefail.
first() { awk -v n="$count" 'NR <= n'; }

echo "The $count slowest ctest entries:"
sed -nE 's/.*Test +#[0-9]+: ([^ ]+) \.*[ *]*Passed +([0-9.]+) sec.*/\2 \1/p' "$build/ctest.log" |
  sort -rn | first | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'

echo "The $count slowest single tests:"
find "$build/test-results" -name '*.xml' -print0 2>/dev/null |
  xargs -0 -r sed -nE 's/.*<testcase name="([^"]*)".* time="([0-9.]+)".* classname="([^"]*)".*/\2 \3.\1/p' |
  sort -rn | first | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'

skipped=$(find "$build/test-results" -name '*.xml' -print0 2>/dev/null |
  xargs -0 -r grep -h '<testcase .*result="skipped"' | sed -nE 's/.*name="([^"]*)".* classname="([^"]*)".*/\2.\1/p' || true)
if [ -n "$skipped" ]; then
  echo "Skipped ($(printf '%s\n' "$skipped" | wc -l)):"
  printf '  %s\n' $skipped
fi
