#!/usr/bin/env bash
# Sets up and builds what a user runs: the seven programs with their
# libraries and plug-ins, optimised as they ship, into build/release/bin.
# No tests, no fuzz targets. It builds with as many jobs as the machine has
# cores; KORV_JOBS=N builds with N (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh
if [ ! -f build/release/build.ninja ]; then
  # The measured time, from the one file that keeps the suite's figures.
  measured=$(sed -n 's/^| first build of the programs[^|]*| [^|]* | \(.*[^ ]\) *|$/\1/p' docs/figures.md)
  echo "First build of the programs, $korv_jobs compiles at a time (KORV_JOBS=N chooses):" \
    "${measured:-see docs/figures.md} (docs/figures.md), longer on a busy machine;" \
    "later builds redo only what changed." >&2
fi
cmake -S . -B build/release -G Ninja -DKORV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$korv_jobs" --target korv_programs
