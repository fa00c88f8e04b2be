#!/usr/bin/env bash
# Builds the fuzz program with clang and libFuzzer and runs each target for
# a given time: scripts/fuzz.sh [seconds per target, default 600] [target...]
# (all targets when none is named; the program lists them). Each target's corpus grows in
# build/fuzz/corpus/<target>, seeded from testdata/fuzz/<target>; inputs that
# make a target fail land in build/fuzz/artifacts/<target>/. Keep such an
# input under testdata/fuzz/<target>/ once its fault is mended: the normal
# test run replays it. FUZZ_PARALLEL (default 1) targets run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
seconds=${1:-600}
shift || true
targets=("$@")
scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKORV_FUZZ=ON -DKORV_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$korv_jobs" --target fuzz_korv
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(KORV_FUZZ_TARGET=--list build/fuzz/bin/fuzz_korv)
fi

run_one() {
  local name=$1
  local corpus=build/fuzz/corpus/$name artifacts=build/fuzz/artifacts/$name/
  mkdir -p "$corpus" "$artifacts"
  echo "fuzzing $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 KORV_FUZZ_TARGET="$name" build/fuzz/bin/fuzz_korv -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "testdata/fuzz/$name" \
    > "build/fuzz/$name.log" 2>&1 && echo "$name: no fault found" || echo "$name: FAULT (build/fuzz/$name.log)"
}

parallel=${FUZZ_PARALLEL:-1}
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$name" &
done
wait
