#!/usr/bin/env bash
# Configures build/test, the one build every test runs in: the suite
# optimised as it ships (-O2) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Test code itself is compiled without
# optimisation (cmake/KorvTesting.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DKORV_SANITIZE=ON -DKORV_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
