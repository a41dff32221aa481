#!/usr/bin/env bash
# Installs missing packages, builds the release preset and starts the program.
#   ./run.sh [FILE]      e.g. ./run.sh samples/courtyard.3ds
set -euo pipefail
args=()
for arg in "$@"; do
    # Files named from another folder still open after the change of folder below.
    if [ -e "$arg" ]; then arg="$(realpath "$arg")"; fi
    args+=("$arg")
done
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zenor
exec build/release/zenor "${args[@]+"${args[@]}"}"
