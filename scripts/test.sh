#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and warnings as
# errors, and runs every test; then the optimised build with the
# benchmarks and the fuzz targets. Everything is written under build/.
#
# MENTOVA_JOBS sets how many compiles and tests run at once (default: one
# per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
jobs=${MENTOVA_JOBS:-$(nproc)}
export MENTOVA_JOBS=$jobs
started=$SECONDS
stage() { printf '== %s (%d s so far)\n' "$1" $((SECONDS - started)); }

stage "layers"; bash "$root/scripts/check-layers.sh"

# The thread races under ThreadSanitizer, in a build of their own (it
# cannot share a build with AddressSanitizer).
stage "thread sanitizer build"
cmake -S "$root/tests/tsan" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build/tsan" --parallel "$jobs"
(cd "$root/build/tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --parallel "$jobs" --timeout 120)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer. The
# benchmarks are built by the optimised build below, not here.
stage "sanitizer build"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DMENTOVA_SANITIZE=ON -DMENTOVA_WERROR=ON -DMENTOVA_TESTING=ON -DMENTOVA_SHARED_LIBS=ON \
  -DMENTOVA_UNITY_TESTS=ON -DMENTOVA_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build/test" --parallel "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "tests"
rm -rf "$root/build/test/test-results"
# The slowest tests are reported after a failed run too, then its status
# ends the command.
status=0
(cd "$root/build/test" && ctest --output-on-failure --parallel "$jobs" --timeout 120) |
  tee "$root/build/test/ctest.log" || status=$?
bash "$root/scripts/slowest-tests.sh" "$root/build/test" 10
[ "$status" -eq 0 ] || exit "$status"
unset ASAN_OPTIONS UBSAN_OPTIONS

# The optimised program and benchmarks build too, and the script
# benchmarks run once there.
stage "optimised build"
bash "$root/scripts/release-check.sh"

# Every reader of outside bytes under libFuzzer for a short time, with clang.
stage "fuzz targets"
bash "$root/scripts/fuzz.sh"
stage "done"
