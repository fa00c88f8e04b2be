#!/usr/bin/env bash
# Creates the demo installation on first run and starts the suite's main
# program on it. Argument: the folder the programs were built into.
set -euo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${KORVALINE_DEMO:-$HOME/korvaline-demo}
export KORVALINE_WINDIR="$demo/windows"
if [ ! -d "$demo" ]; then
  echo "Creating the demo installation in $demo"
  mkdir -p "$KORVALINE_WINDIR" "$demo/c"
  cp -R "$root/testdata/demo/." "$demo/" 2>/dev/null || true
  printf 'C:=%s\r\n' "$demo/c" > "$KORVALINE_WINDIR/drives.map"
fi
for program in calvory pellion yarlow ibrant quennet jorrel; do
  if [ -x "$bin/$program" ]; then
    exec "$bin/$program" "$@"
  fi
done
if [ -x "$bin/filter" ]; then
  tape="$demo/c/demo.tap"
  [ -f "$tape" ] || printf '%%\r\nO1234\r\nG90\r\nG00X10.Y10.\r\nM07\r\nG01X100.Y10.\r\nG01X100.Y60.\r\nM08\r\nM30\r\n' > "$tape"
  "$bin/filter" "-I$tape" "-O$demo/c/demo.essi" -TWORDADDRESS2ESSI
  echo "Converted $tape to ESSI:"
  cat "$demo/c/demo.essi"
  exit 0
fi
echo "No program has been built yet."
