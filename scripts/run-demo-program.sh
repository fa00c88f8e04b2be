#!/usr/bin/env bash
# Creates the demo installation on first run (and completes an older one
# without overwriting anything) and starts the suite's main program, the
# design program, on it. Argument: the folder the programs were built
# into; the rest goes to the program.
set -euo pipefail
bin=$(cd "$1" && pwd)
shift
demo=$("$(dirname "$0")/make-demo-installation.sh")
export KORVALINE_WINDIR="$demo/windows"
for program in calvory pellion yarlow ibrant quennet jorrel; do
  if [ -x "$bin/$program" ]; then
    exec "$bin/$program" "$@"
  fi
done
echo "No program has been built yet."
exit 1
