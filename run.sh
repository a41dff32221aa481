#!/usr/bin/env bash
# Installs missing packages, builds the release preset and starts the program.
#   ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/zenor ]; then
    exec build/release/zenor "$@"
fi
echo "Built. The application itself is not part of this build yet."
