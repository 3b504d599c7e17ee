#!/usr/bin/env bash
# Builds the optimised configuration of the program and the benchmarks, so
# that a break that shows only there (a link order, an optimiser's warning
# turned error, a fault hidden by debug code) fails too, and runs the two
# script benchmarks once, briefly, as a smoke check. The tests are built
# and run by the sanitizer build of the test command, not here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release-check"
jobs=${MENTOVA_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMENTOVA_TESTING=OFF -DMENTOVA_BENCHMARKS=ON -DMENTOVA_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$jobs"

for bench in script_scale script_evaluation_bench; do
  if [ ! -x "$build/bench/$bench" ]; then
    echo "release check: $bench was not built (is Google Benchmark installed?)" >&2
    exit 1
  fi
  "$build/bench/$bench" --benchmark_min_time=0.01
done
