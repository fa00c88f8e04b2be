#!/usr/bin/env bash
# Sets up and builds what a user runs: the seven programs with their
# libraries and plug-ins, optimised as they ship, into build/release/bin.
# No tests, no fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ ! -f build/release/build.ninja ]; then
  echo "First build of the programs: about 12 minutes on two cores, 4 on eight;" \
    "later builds redo only what changed." >&2
fi
cmake -S . -B build/release -G Ninja -DKORV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target korv_programs
