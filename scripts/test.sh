#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and warnings as
# errors, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# The request queue's stress test under ThreadSanitizer, in a build of its
# own (it cannot share a build with AddressSanitizer).
cmake -S "$root/tests/tsan" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build/tsan" --parallel
TSAN_OPTIONS=halt_on_error=1 "$root/build/tsan/request_stress"
TSAN_OPTIONS=halt_on_error=1 "$root/build/tsan/sound_engine_race"
TSAN_OPTIONS=halt_on_error=1 "$root/build/tsan/bbox_ring_race"
TSAN_OPTIONS=halt_on_error=1 "$root/build/tsan/usbbbox_race"
TSAN_OPTIONS=halt_on_error=1 "$root/build/tsan/screen_presenter_race"

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DMENTOVA_SANITIZE=ON -DMENTOVA_WERROR=ON -DMENTOVA_TESTING=ON -DMENTOVA_SHARED_LIBS=ON >/dev/null
cmake --build "$root/build/test" --parallel
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300

# The optimised configuration with tests and benchmarks builds too, and the
# script benchmarks run once there.
bash "$root/scripts/release-check.sh"

# Every reader of outside bytes under libFuzzer for a short time, with clang.
bash "$root/scripts/fuzz.sh"
