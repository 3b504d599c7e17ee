#!/usr/bin/env bash
# Runs each test program of a build folder whole, as one process, with its
# tests shuffled and repeated, so state that one test leaves behind for the
# next (a window, a file, a hook, a global) shows as a failure. ctest starts
# a few tests of one suite per process and does not see it. Builds nothing.
#
#   scripts/shuffle-check.sh [-b BUILD-FOLDER] [-s SEED]... [PROGRAM...]
#
# BUILD-FOLDER defaults to build/test; PROGRAM names (platform_sound_tests)
# pick programs, else every build/test/tests/*_tests runs. Each program runs
# once per seed (default 1, 2 and 3, in turn) with --gtest_shuffle
# --gtest_repeat=2, at most 600 s a run, MENTOVA_JOBS programs at a time
# (default: one per core).
# A log per run is kept in BUILD-FOLDER/shuffle-check/. Exits 1 when a run
# fails or hangs, and lists those runs with their first failing test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/test
seeds=()
while getopts "b:s:" opt; do
  case $opt in
    b) build=$(cd "$OPTARG" && pwd) ;;
    s) seeds+=("$OPTARG") ;;
    *) sed -n 8p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
jobs=${MENTOVA_JOBS:-$(nproc)}
limit=${MENTOVA_SHUFFLE_LIMIT:-600}

programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do programs+=("$build/tests/$name"); done
else
  # The largest programs first, so that a long one does not start last.
  while IFS= read -r exe; do [ -x "$exe" ] && programs+=("$exe"); done < <(ls -S "$build"/tests/*_tests)
fi
[ ${#programs[@]} -gt 0 ] || { echo "no test programs under $build/tests" >&2; exit 2; }

logs=$build/shuffle-check
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The runs of one program, one seed after another: two runs of a program
# at once would share the files its tests write (pictures under
# test-output/, for one). Each run writes LOG and LOG.result ("rc seconds").
run_program() {
  local exe=$1 seed log started rc
  for seed in $seeds_list; do
    log=$logs/$(basename "$exe").$seed.log
    started=$SECONDS
    rc=0
    (cd "$build" && timeout -k 10 "$limit" "$exe" --gtest_shuffle --gtest_repeat=2 \
      --gtest_random_seed="$seed") >"$log" 2>&1 </dev/null || rc=$?
    echo "$rc $((SECONDS - started))" >"$log.result"
  done
}
export -f run_program
seeds_list="${seeds[*]}"
export build logs limit seeds_list

started=$SECONDS
printf '%s\0' "${programs[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'run_program "$1"' _

# The first failing test of a log: the first test reported failed, else
# (a crash or a hang) the last test that started and never ended, else
# what the sanitizers found after the last test.
first_failure() {
  local log=$1 failed
  failed=$(sed -nE 's/^\[  FAILED  \] ([^ ,]+).*\([0-9]+ ms\)$/\1/p' "$log" | head -n 1)
  if [ -n "$failed" ]; then echo "$failed"; return; fi
  if grep -q '^==[0-9]*==ERROR: LeakSanitizer' "$log"; then
    echo "memory left allocated at the end (LeakSanitizer; the log names where)"
    return
  fi
  awk '/^\[ RUN      \]/ { run = $4 } /^\[       OK \]|^\[  FAILED  \]|^\[  SKIPPED \]/ { run = "" }
       END { print (run == "" ? "(none; see the log)" : run) }' "$log"
}

bad=0
for exe in "${programs[@]}"; do
  for seed in "${seeds[@]}"; do
    log=$logs/$(basename "$exe").$seed.log
    read -r rc secs <"$log.result"
    if [ "$rc" -eq 0 ]; then continue; fi
    bad=$((bad + 1))
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then what="hangs (over $limit s)"; else what="fails (exit $rc)"; fi
    printf '%s seed %s %s after %s s: %s\n  log: %s\n' "$(basename "$exe")" "$seed" "$what" "$secs" \
      "$(first_failure "$log")" "$log"
  done
done
runs=$((${#programs[@]} * ${#seeds[@]}))
printf '%d of %d runs passed (%d programs, seeds %s) in %d s\n' $((runs - bad)) "$runs" \
  ${#programs[@]} "${seeds[*]}" $((SECONDS - started))
echo "The slowest runs:"
for result in "$logs"/*.result; do
  read -r rc secs <"$result"
  echo "$secs $(basename "$result" .log.result)"
done | sort -rn | head -n 5 | awk '{ printf "  %6d s  %s\n", $1, $2 }'
[ "$bad" -eq 0 ]
