#!/usr/bin/env bash
# Creates the demo installation (in $KORVALINE_DEMO, by default
# ~/korvaline-demo) from testdata/demo, or completes an older one without
# overwriting anything the user already has or changed. Prints the folder.
#
# The installation: the configuration in windows/ (dedever32.ini, the job
# queue manager's jobqueue.ini, the DNC server's jobqueue32.ini, the drive
# map), drive C in c/ with the data tree below \nest: tables and settings,
# the sample parts (design and component files), a nest, its tape and the
# tape's job in the job queue file. The samples are made by the programs
# themselves, on the road of one part through them:
#   KORV_WRITE_DEMO=1 build/test/bin/e2e_test --gtest_filter=RoadTest.*
# writes them anew; flange.cmp is the component writer's output
# (KORV_WRITE_DEMO_COMPONENT=1 build/test/bin/nest_shell_test).
set -euo pipefail
source "$(dirname "$0")/installation-files.sh"
demo=${KORVALINE_DEMO:-$HOME/korvaline-demo}
windir="$demo/windows"
[ -d "$demo" ] || echo "Creating the demo installation in $demo" >&2
mkdir -p "$windir" "$demo/c"
# Files the user already has (or changed) are kept as they are.
copy_keeping_existing "$korv_demo_files" "$demo"
[ -f "$windir/drives.map" ] || printf 'C:=%s\r\n' "$demo/c" > "$windir/drives.map"
echo "$demo"
