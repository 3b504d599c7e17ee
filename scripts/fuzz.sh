#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang and runs each for a short
# time, all at once, on a scratch copy of its seed inputs; fails when any
# target crashes, when any kept regression input crashes, or when the
# target with a planted fault does not make its run fail.
#
#   scripts/fuzz.sh [--time SECONDS] [TARGET...]    (default 20 s, every target)
#
# Findings are copied to build/fuzz/findings/TARGET/ with each run's log.
set -euo pipefail

# The whole script is one function, read before it runs, so that editing the
# file during a run cannot change what the run does.
main() {
  root=$(cd "$(dirname "$0")/.." && pwd)
  seconds=20
  targets=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --time) seconds=$2; shift 2 ;;
      -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
      *) targets+=("${1%_fuzz}"); shift ;;
    esac
  done

  bash "$root/scripts/install-deps.sh"
  build="$root/build/fuzz"
  CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DMENTOVA_FUZZ_PLANTED=ON >/dev/null
  cmake --build "$build" --parallel "${MENTOVA_JOBS:-$(nproc)}"
  if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(sed -n 's/_fuzz$//p' "$build/targets.txt" | grep -v '^planted$')
  fi

  scratch=$(mktemp -d "${TMPDIR:-/tmp}/mentova-fuzz-run.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  findings="$build/findings"

  export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:handle_abort=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

  # run_target NAME SEEDS-DIR... : fuzzes NAME for $seconds in its own scratch
  # folder (the seeds copied there, so the tree is never written) after
  # running its kept regression inputs; answers non-zero on any crash.
  run_target() {
    local name=$1; shift
    local exe="$build/${name}_fuzz" work="$scratch/$name" rc=0
    mkdir -p "$work/corpus" "$work/tmp"
    rm -rf "${findings:?}/$name"
    for dir in "$@"; do
      if [ -d "$dir" ]; then find "$dir" -maxdepth 1 -type f -exec cp -t "$work/corpus" {} +; fi
    done
    local regressions="$root/tests/fuzz/$name/regressions"
    local options=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -artifact_prefix="$work/")
    {
      if [ -d "$regressions" ] && [ -n "$(find "$regressions" -maxdepth 1 -type f)" ]; then
        echo "== regression inputs"
        find "$regressions" -maxdepth 1 -type f -exec cp -t "$work/corpus" {} +
        find "$regressions" -maxdepth 1 -type f -print0 | xargs -0 env TMPDIR="$work/tmp" "$exe" "${options[@]}" || rc=1
      fi
      if [ -d "$regressions/pending" ] && [ -n "$(find "$regressions/pending" -maxdepth 1 -type f)" ]; then
        # Faults whose mend is under way elsewhere: run, shown, not failed on.
        echo "== pending regression inputs (not failed on)"
        for f in "$regressions/pending"/*; do
          [ -f "$f" ] || continue
          if TMPDIR="$work/tmp" "$exe" "${options[@]}" -artifact_prefix="$work/pending-" "$f" >/dev/null 2>&1; then
            echo "pending input now passes, move it up to regressions/: $f"
          else
            echo "pending input still fails: $f"
          fi
        done
      fi
      if [ "$rc" -eq 0 ]; then
        echo "== fuzzing for $seconds s"
        TMPDIR="$work/tmp" timeout -k 10 $((seconds + 120)) "$exe" "$work/corpus" "${options[@]}" \
          -max_total_time="$seconds" -print_final_stats=1 || rc=$?
      fi
    } >"$work/log" 2>&1
    local crashes
    crashes=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
    if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
      mkdir -p "$findings/$name"
      cp "$work/log" "$findings/$name/log"
      find "$work" -maxdepth 1 -type f -name '*-*' ! -name 'pending-*' -exec cp -t "$findings/$name" {} +
      return 1
    fi
    return 0
  }

  summary() {
    local name=$1 work="$scratch/$1"
    local stats
    stats=$(grep -E 'stat::number_of_executed_units' "$work/log" | awk '{print $2}' | tail -1 || true)
    echo "${stats:-0} inputs"
  }

  declare -A pid_of
  for t in "${targets[@]}"; do
    [ -x "$build/${t}_fuzz" ] || { echo "fuzz: no target $t" >&2; exit 2; }
    run_target "$t" "$build/seeds/$t" &
    pid_of[$t]=$!
  done

  failed=()
  for t in "${targets[@]}"; do
    if wait "${pid_of[$t]}"; then
      printf '  %-16s clean   %s\n' "$t" "$(summary "$t")"
    else
      printf '  %-16s FAILED  see %s\n' "$t" "$findings/$t"
      grep -E '^(==[0-9]+==ERROR|SUMMARY|[a-z_]+: )' "$scratch/$t/log" | head -5 | sed 's/^/      /'
      failed+=("$t")
    fi
    grep -E '^pending input' "$scratch/$t/log" | sed 's/^/      /' || true
  done

  # The planted fault must be found and must fail its run; its findings are
  # expected and dropped.
  planted_ok=1
  if [ -x "$build/planted_fuzz" ]; then
    saved_findings=$findings
    findings="$scratch/planted-findings"
    if run_target planted "$build/seeds/resource_file"; then
      echo "  planted fault    NOT CAUGHT: a crash did not fail the run"
      planted_ok=0
    else
      echo "  planted fault    caught: a crash fails the run"
    fi
    findings=$saved_findings
  fi

  if [ ${#failed[@]} -gt 0 ] || [ "$planted_ok" -eq 0 ]; then
    echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
    exit 1
  fi
  echo "fuzz: ${#targets[@]} targets clean for $seconds s each"
}

main "$@"
