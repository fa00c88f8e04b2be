#!/usr/bin/env bash
# Configures build/test, the one build every test runs in: the suite
# optimised as it ships (-O2) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Test code itself is compiled without
# optimisation (cmake/KorvTesting.cmake); the line tables of -g1 are all the
# sanitizers' reports need.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-O2 -g1 -DNDEBUG"
cmake -S . -B build/test -G Ninja -DKORV_SANITIZE=ON -DKORV_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
