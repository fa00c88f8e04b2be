#!/usr/bin/env bash
# Makes one workstation of an installation whose data lie on a network
# drive that every workstation maps as N:, and puts the installation's data
# on that drive when it holds none yet (the demo installation's tables,
# settings, counter, job queue and sample parts). Run it on each
# workstation, the shop-floor PC that runs the DNC server included:
#
#   scripts/make-shared-installation.sh SHARED NAME [WINDOWS]
#
#   SHARED   the host folder the network drive is mounted on at this
#            workstation
#   NAME     the workstation's name: 1 to 32 letters, digits, "-" or "_"
#   WINDOWS  its Windows folder; by default $KORVALINE_WINDIR, else
#            ~/.config/korvaline, where the programs look without it
#
# The workstation keeps its Windows folder (dedever32.ini: home drive N:
# and a folder of its own for its user settings; the job queue manager's
# jobqueue.ini; the DNC server's jobqueue32.ini; drives.map: N: is SHARED)
# and its user settings, N:\nest\stations\NAME\network\user<n>\nestuser.ini.
# Everything else lies below N:\nest for all of them; the README says which
# file lives where.
#
# Nothing is overwritten: a file of the Windows folder that is already there
# must be what this script writes, or the script stops before it changes
# anything; a data tree already on the drive and a workstation's user
# settings already there are kept as they are. Prints the Windows folder.
set -euo pipefail
source "$(dirname "$0")/installation-files.sh"

# The entry of folder $1 named $2 without regard to case, as the programs
# find it; empty when there is none.
entry_no_case() {
  find "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit 2>/dev/null
}

# The value of KEY ($3) in [SECTION] ($2) of ini file $1, or DEFAULT ($4)
# when the file or the key is missing: names matched without regard to
# case, blanks around them and the value dropped.
ini_value() {
  local line here= value=$4
  [ -f "$1" ] || { echo "$value"; return; }
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*\[(.*)\][[:space:]]*$ ]]; then
      here=
      [ "${BASH_REMATCH[1],,}" != "${2,,}" ] || here=1
    elif [ -n "$here" ] && [[ $line =~ ^[[:space:]]*([^=]*[^=[:space:]])[[:space:]]*=[[:space:]]*(.*)$ ]] &&
      [ "${BASH_REMATCH[1],,}" = "${3,,}" ]; then
      value=${BASH_REMATCH[2]}
      value=${value%"${value##*[![:space:]]}"}
      break
    fi
  done < "$1"
  echo "$value"
}

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $(basename "$0") SHARED NAME [WINDOWS]" >&2; exit 2; }
shared=$1
name=$2
windows=${3:-${KORVALINE_WINDIR:-$HOME/.config/korvaline}}

# The name becomes a folder of the data tree; the folders become lines of
# the drive map, which a line end would split.
[[ $name =~ ^[A-Za-z0-9_-]{1,32}$ ]] || fail "'$name' is no workstation name: give 1 to 32 letters, digits, - or _"
for folder in "$shared" "$windows"; do
  [[ $folder != *$'\n'* && $folder != *$'\r'* ]] || fail "a folder name holds a line end"
done
shared=$(realpath -ms -- "$shared")
windows=$(realpath -ms -- "$windows")
[[ $shared =~ [^[:space:]]$ ]] || fail "'$shared' ends in a blank, which the drive map cannot hold"

# What the Windows folder gets, made aside first.
work=$(mktemp -d)
staging=
trap 'rm -rf "$work" ${staging:+"$staging"}' EXIT
{
  printf '; configuration of workstation %s: its data on network drive N:\r\n' "$name"
  ini_with_values "$korv_demo_files/windows/dedever32.ini" system.NestHomeDrive=n: \
    "system.VodoZedworkRootDir=\\nest\\stations\\$name"
} > "$work/dedever32.ini"
# The job queue manager's and the DNC server's entry editors offer N: first.
for file in jobqueue.ini jobqueue32.ini; do
  ini_with_values "$korv_demo_files/windows/$file" JobQueue.DefaultDrive=n: > "$work/$file"
done
printf 'N:=%s\r\n' "$shared" > "$work/drives.map"
others=
for file in "$work"/*; do
  there="$windows/$(basename "$file")"
  [ ! -e "$there" ] || cmp -s "$file" "$there" || others="$others${others:+, }$(basename "$file")"
done
[ -z "$others" ] || fail "$windows holds other settings ($others): give another Windows folder or move them away"
mkdir -p "$shared" "$windows"

# The data tree, once: made beside its place and moved there whole, so an
# interrupted run leaves none half made. The demo's data name drive C; here
# they are on N:.
root=$(entry_no_case "$shared" nest)
if [ -z "$root" ]; then
  echo "Putting the installation's data on the shared drive in $shared" >&2
  staging=$(mktemp -d "$shared/.korvaline-XXXXXX")
  copy_keeping_existing "$korv_demo_files/c" "$staging"
  settings="$staging/nest/network/user1/nestuser.ini"
  { printf '; user settings below the root, whose nesting options the system manager edits\r\n'
    ini_with_values "$settings" Trelmace.CurrentDesignDrive=n: Korvaline.CurrentProdDrive=n:; } > "$work/nestuser.ini"
  mv "$work/nestuser.ini" "$settings"
  sed -i 's/^\([^;[][^=]*\)=[cC]:\\/\1=n:\\/' "$staging/nest/system/jobqueue.dat"
  mv "$staging/nest" "$shared/nest"
  rmdir "$staging"
  staging=
  root="$shared/nest"
fi

# The workstation's user settings: the folder of the user the shared system
# settings name, below the workstation's own folder.
system=$(entry_no_case "$root" system)
user=$(ini_value "${system:+$(entry_no_case "$system" nest.ini)}" UserInfo UserNumber 1)
user=${user%%[!0-9]*}
user=$((10#${user:-0}))
[ "$user" -ne 0 ] || user=1
folder="$root/stations/$name/network/user$user"
if [ ! -e "$folder/nestuser.ini" ]; then
  mkdir -p "$folder"
  { printf '; user settings of workstation %s\r\n' "$name"
    ini_with_values "$korv_demo_files/c/nest/network/user1/nestuser.ini" Trelmace.CurrentDesignDrive=n: \
      Korvaline.CurrentProdDrive=n:; } > "$folder/.nestuser.ini.new"
  mv "$folder/.nestuser.ini.new" "$folder/nestuser.ini"
fi

for file in "$work"/*; do
  [ -e "$windows/$(basename "$file")" ] || cp "$file" "$windows/"
done
echo "$windows"
