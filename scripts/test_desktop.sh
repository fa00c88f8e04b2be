#!/usr/bin/env bash
# Runs the desktop tests: the programs on a private X desktop (Xvfb and the
# openbox window manager), driven by real pointer and key events. Installs
# the Debian packages they need when any is missing, builds the tests and
# the programs in the build folder (by default build/test, the one
# scripts/test.sh builds), and runs them. Arguments go to the test program
# (e.g. --gtest_filter=JobQueue*). KORV_UPDATE_GOLDEN=1 writes the reference
# screens of testdata/desktop anew; KORV_DESKTOP_OUTPUT=folder keeps the
# screens each test took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
packages=(xvfb openbox libx11-dev libxtst-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
build=${KORV_DESKTOP_BUILD:-build/test}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DKORV_SANITIZE=ON -DKORV_TESTS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs" --target desktop_test
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$build/bin/desktop_test" "$@" 2>&1 | tee "$log" || status=$?
# A closing line every runner reads the same way.
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log" | tail -1)
failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log" | tail -1)
echo "desktop: ${passed:-0} passed, ${failed:-0} failed"
exit "$status"
