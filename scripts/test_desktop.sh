#!/usr/bin/env bash
# Runs the desktop tests: the programs on a private X desktop (Xvfb and the
# openbox window manager), driven by real pointer and key events. Installs
# what the build needs (scripts/setup.sh), builds the tests and the programs
# in build/test, the build scripts/test.sh runs every test in, and runs
# them. Arguments go to the test program
# (e.g. --gtest_filter=JobQueue*). KORV_UPDATE_GOLDEN=1 writes the reference
# screens of testdata/desktop anew; KORV_DESKTOP_OUTPUT=folder keeps the
# screens each test took. KORV_JOBS=N builds with N jobs (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh
build=build/test
scripts/configure-test-build.sh
cmake --build "$build" -j "$korv_jobs" --target desktop_test
# The programs carry the sanitizers of the test build; they report as the
# tests do (Qt's own leaks at exit are suppressed).
root=$(pwd)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:suppressions=$root/cmake/asan.supp"
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$build/bin/desktop_test" "$@" 2>&1 | tee "$log" || status=$?
# A closing line every runner reads the same way.
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log" | tail -1)
failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log" | tail -1)
echo "desktop: ${passed:-0} passed, ${failed:-0} failed"
exit "$status"
