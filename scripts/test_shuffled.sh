#!/usr/bin/env bash
# Runs every test program of the built tree once more, each as one process
# with its tests in random order three times over, so a test that depends
# on what another left behind fails here. Expects scripts/test.sh to have
# built build/test.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/test/bin
root=$(pwd)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:suppressions=$root/cmake/asan.supp"
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
# KORV_SHUFFLE_SKIP names test programs to leave out of the shuffled run
# (none by default: every test program runs shuffled).
skip=" ${KORV_SHUFFLE_SKIP-} "
failed=()
for program in "$bin"/*_test; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  [[ "$skip" == *" $name "* ]] && continue
  log=$(mktemp)
  if (cd "$bin" && timeout 900 "./$name" --gtest_shuffle --gtest_repeat=3 --gtest_brief=1 >"$log" 2>&1); then
    echo "shuffled: $name passed"
  else
    echo "shuffled: $name FAILED"
    cat "$log"
    failed+=("$name")
  fi
  rm -f "$log"
done
if ((${#failed[@]})); then
  echo "Failed when shuffled: ${failed[*]}"
  exit 1
fi
