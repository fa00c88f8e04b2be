#!/usr/bin/env bash
# Builds the suite optimised as it ships (RelWithDebInfo, as scripts/demo.sh
# builds it, no sanitizers) with its tests, and runs every test there: byte
# for byte checks must hold in the build users run, not only in the debug one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
# The demo's build, without tests, must still configure.
cmake -S . -B build/demo-configure -G Ninja -DKORV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake -S . -B build/optimized -G Ninja -DKORV_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/optimized -j "$jobs"
ctest --test-dir build/optimized -j "$jobs" --output-on-failure --timeout 300
