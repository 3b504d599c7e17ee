#!/usr/bin/env bash
# Holds every include to the subsystems' order (the README's Layout
# section): the check's own tests first, then the check on the tree, then
# the subsystems' maps for names of files that do not exist.
# Builds nothing; takes about a second. --report adds the upward includes
# by subsystem pair and the largest include cycle.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export PYTHONDONTWRITEBYTECODE=1
if ! out=$(python3 -m unittest discover -s "$root/tools/layers" -p 'test_*.py' 2>&1); then
  printf '%s\n' "$out" >&2
  exit 1
fi
python3 "$root/tools/layers/check_layers.py" --root "$root" "$@"
# The maps name only files that exist.
python3 "$root/tools/layers/check_readmes.py" "$root"
