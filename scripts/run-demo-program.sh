#!/usr/bin/env bash
# Creates the demo installation on first run (and completes an older one
# without overwriting anything) and starts the suite's main program on it.
# Argument: the folder the programs were built into; the rest goes to the
# program.
set -euo pipefail
bin=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${KORVALINE_DEMO:-$HOME/korvaline-demo}
export KORVALINE_WINDIR="$demo/windows"
[ -d "$demo" ] || echo "Creating the demo installation in $demo"
mkdir -p "$KORVALINE_WINDIR" "$demo/c"
# -n: files the user already has (or changed) are kept as they are.
cp -Rn "$root/testdata/demo/." "$demo/"
find "$demo" -name .keep -delete
[ -f "$KORVALINE_WINDIR/drives.map" ] || printf 'C:=%s\r\n' "$demo/c" > "$KORVALINE_WINDIR/drives.map"
for program in calvory pellion yarlow ibrant quennet jorrel; do
  if [ -x "$bin/$program" ]; then
    exec "$bin/$program" "$@"
  fi
done
echo "No program has been built yet."
exit 1
