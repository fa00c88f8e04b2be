#!/usr/bin/env bash
# Sets up and builds the programs, creates a demo installation on first run,
# and starts the suite's main program, the design program, on it. The build
# takes every core; KORV_JOBS=N builds with N jobs (scripts/jobs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-programs.sh
exec scripts/run-demo-program.sh calvory "$@"
