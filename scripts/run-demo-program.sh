#!/usr/bin/env bash
# Starts one of the seven programs on the demo installation, creating the
# installation on first use (an older one is completed without overwriting
# anything) and building the programs when they are not built yet:
#   scripts/run-demo-program.sh NAME [arguments for the program]
# NAME: calvory (design), pellion (nesting), ibrant (job queue manager),
# yarlow (DNC server), quennet (system manager), jorrel (tape viewer),
# filter (tape filter).
set -euo pipefail
cd "$(dirname "$0")/.."
programs=" calvory pellion ibrant yarlow quennet jorrel filter "
name=${1:-}
if [[ -z "$name" || "$programs" != *" $name "* ]]; then
  echo "usage: $0 NAME [arguments]; NAME is one of:$programs" >&2
  exit 2
fi
shift
[ -x "build/release/bin/$name" ] || scripts/build-programs.sh
demo=$(scripts/make-demo-installation.sh)
export KORVALINE_WINDIR="$demo/windows"
exec "build/release/bin/$name" "$@"
