#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and warnings as
# errors, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DMENTOVA_SANITIZE=ON -DMENTOVA_WERROR=ON -DMENTOVA_TESTING=ON >/dev/null
cmake --build "$root/build/test" --parallel
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
