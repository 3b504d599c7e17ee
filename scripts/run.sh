#!/usr/bin/env bash
# Installs what is missing, builds optimised and starts the program; any
# paths given are opened as scripts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMENTOVA_TESTING=OFF >/dev/null
cmake --build "$root/build/release" --parallel
# Paths given are scripts to open, named from the caller's folder.
exec "$root/build/release/app/mentova" "$@"
