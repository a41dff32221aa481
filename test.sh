#!/usr/bin/env bash
# Installs missing packages, builds the given preset (release by default) and runs every test
# with no display of its own: a private X server stands in where a real window is needed.
#   ./test.sh [PRESET]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
preset="${1:-release}"
./scripts/install-packages.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" ctest --preset "$preset"
