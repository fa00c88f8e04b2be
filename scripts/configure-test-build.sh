#!/usr/bin/env bash
# Configures build/test, the one build every test runs in: the suite
# optimised as it ships (-O2) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Test code itself is compiled without
# optimisation (cmake/KorvTesting.cmake). Warnings are errors here, so a
# warning fails CI; the demo build leaves them warnings, as a newer compiler
# may warn where this one does not.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DKORV_SANITIZE=ON -DKORV_TESTS=ON -DKORV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
