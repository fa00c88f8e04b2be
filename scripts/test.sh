#!/usr/bin/env bash
# Sets up, builds the suite optimised as it ships with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/configure-test-build.sh), runs every
# test program there, each as one process with its tests in random order,
# three times over. Then the desktop tests (scripts/test_desktop.sh) run on
# the same build. One build serves every check: the byte-for-byte checks
# hold in the optimised code users run, every test runs under both
# sanitizers, and no test depends on what another left behind, nor on
# running first in its process.
#
# It builds with as many jobs at once as the machine has cores, and runs
# one test program more; KORV_JOBS=N builds with N (scripts/jobs.sh).
#
# A failing test program does not keep the desktop tests from running: every
# test runs, then the failures of both are listed together at the end and
# the script exits non-zero, so one failure hides none of the others.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh
scripts/configure-test-build.sh
cmake --build build/test -j "$korv_jobs"
# setup.sh installs LinuxCNC's rs274, which reads the word-address tapes back;
# here its absence is a failure, not a skipped test.
export KORV_REQUIRE_RS274=1
failed_list=build/test/Testing/Temporary/LastTestsFailed.log
rm -f "$failed_list"
ctest_status=0
# CTest runs each test program as one process, its tests shuffled and run
# three times over (korv_add_test, cmake/KorvTesting.cmake). One program
# more than the jobs runs at once: the DNC server's tests spend most of
# their time waiting on real time (ARCHITECTURE.md), and another program
# works meanwhile.
ctest --test-dir build/test -j "$((korv_jobs + 1))" --output-on-failure || ctest_status=$?
# The programs on a private X desktop, driven by real pointer and key
# events, one test at a time.
desktop_log=$(mktemp)
trap 'rm -f "$desktop_log"' EXIT
desktop_status=0
scripts/test_desktop.sh 2>&1 | tee "$desktop_log" || desktop_status=$?

echo
echo "==== summary"
if ((ctest_status == 0)); then
  echo "test programs: all passed"
else
  echo "test programs: FAILED (ctest exit $ctest_status)"
  # CTest lists the failures of its last run as "number:name".
  [ -f "$failed_list" ] && sed 's/^[0-9]*:/  /' "$failed_list"
fi
if ((desktop_status == 0)); then
  echo "desktop tests: all passed"
else
  echo "desktop tests: FAILED (exit $desktop_status)"
  # GoogleTest's closing list, one "[  FAILED  ] Suite.Test" line a test.
  sed -n 's/^\[  FAILED  \] \([A-Za-z_][A-Za-z0-9_/.]*\).*/  \1/p' "$desktop_log" | sort -u
fi
((ctest_status == 0 && desktop_status == 0))
