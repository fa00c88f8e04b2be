#!/usr/bin/env bash
# Sets up, builds the suite optimised as it ships with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/configure-test-build.sh), runs every
# test program there, each as one process with its tests in random order.
# Then the desktop tests (scripts/test_desktop.sh) run on the same build. One
# build serves every check: the byte-for-byte checks hold in the optimised
# code users run, every test runs under both sanitizers, and no test
# depends on what another left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/configure-test-build.sh
cmake --build build/test -j "$(nproc)"
# setup.sh installs LinuxCNC's rs274, which reads the word-address tapes back;
# here its absence is a failure, not a skipped test.
export KORV_REQUIRE_RS274=1
ctest --test-dir build/test -j "$(nproc)" --output-on-failure
# The programs on a private X desktop, driven by real pointer and key
# events, one test at a time.
scripts/test_desktop.sh
