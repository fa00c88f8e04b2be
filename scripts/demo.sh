#!/usr/bin/env bash
# Sets up and builds the suite, creates a demo installation on first run,
# and starts the suite's main program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DKORV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)"
exec scripts/run-demo-program.sh build/release/bin "$@"
