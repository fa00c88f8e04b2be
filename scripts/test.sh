#!/usr/bin/env bash
# Sets up, builds the suite optimised as it ships (-O2) with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test
# program there, each as one process with its tests in random order.
# One build serves all three checks: the byte-for-byte checks hold in the
# optimised code users run, every test runs under both sanitizers, and no
# test depends on what another left behind. Test code itself is compiled
# without optimisation (cmake/KorvTesting.cmake); the line tables of -g1 are
# all the sanitizers' reports need.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
flags="-O2 -g1 -DNDEBUG"
cmake -S . -B build/test -G Ninja -DKORV_SANITIZE=ON -DKORV_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure
