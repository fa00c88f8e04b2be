#!/usr/bin/env bash
# Makes one workstation of an installation whose data lie on a network
# drive that every workstation maps as N:, and puts the installation's data
# on that drive when it holds none yet (the demo installation's tables,
# settings, counter and sample parts, and its job queue without its job).
# Run it on each workstation, the shop-floor PC that runs the DNC server
# included:
#
#   scripts/make-shared-installation.sh SHARED NAME [WINDOWS]
#
#   SHARED   the host folder the network drive is mounted on at this
#            workstation; it must be there (a share not mounted yet, or a
#            typing error, would give a drive nobody else sees)
#   NAME     the workstation's name: 1 to 32 letters, digits, "-" or "_",
#            not a name Windows keeps for a device and not the name of
#            another workstation in other letter case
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
# Nothing is overwritten: a Windows folder whose dedever32.ini or drives.map
# names another workstation or another drive is another installation's, and
# the script stops before it changes anything; one where neither does is
# this workstation's, whatever its programs changed there (its user maps
# serial lines) and whichever of its files it lost, and it gets back what it
# lacks; what the Windows folder gets it gets whole or not at all. A data
# tree already on the drive and a workstation's user settings already there
# are kept as they are; what the tree lacks of the installation's data is
# put there. SHARED and WINDOWS given the other way round, or as one folder,
# or a Windows folder in the shared folder, are refused, however they are
# given (links resolved). The script maps no serial line: the shop-floor
# PC's user adds COM1=/dev/ttyS0 to its drives.map. Whatever it refuses, it
# refuses before it writes anything, saying what is wrong and what to give
# instead. Workstations may be made at the same moment: what they make on
# the drive is made by one at a time, holding .korvaline-setup.lock in
# SHARED, so the first puts the data tree there and the others use it.
#
# SHARED, and any folder or file of the data tree, may be a symbolic link,
# as long as it leads to a place on the drive: a link out of it leads to
# this workstation's own disks, which the other workstations do not see,
# and is refused, as is one that leads nowhere. (The programs themselves
# write no file through a link: a file they write must be the file itself.)
# Any user who can write to the drive can make a workstation: what the
# script makes there takes the permissions of SHARED (but its sticky bit),
# so that whoever can write to SHARED can write to the data tree, and the
# lock is taken whoever made it; a link or a folder in the lock's place is
# refused. SHARED keeps its own sticky bit, if it has one. What a run makes on
# the drive it makes in a folder of its own in SHARED (.korvaline-XXXXXX)
# and renames into place whole, so a run stopped at any moment leaves at
# most that folder, which the next run clears, holding the lock.
# Prints the Windows folder.
set -euo pipefail
source "$(dirname "$0")/installation-files.sh"

# The entry of folder $1 named $2 without regard to case, as the programs
# find it; empty when there is none. $1 may be a symbolic link to the
# folder.
entry_no_case() {
  find -H "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit 2>/dev/null || true
}

# The value of KEY ($2) in the drive map $1 (KEY=VALUE lines, no
# sections), the key matched without regard to case; empty when the file
# or the key is missing.
map_value() {
  local line key
  [ -f "$1" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [[ $line == *=* ]] || continue
    key=${line%%=*}
    if [ "${key,,}" = "${2,,}" ]; then
      echo "${line#*=}"
      return 0
    fi
  done < "$1"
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

# Why folder $1 cannot be there as a folder: the first part of its path
# that is there and is no folder, or is a symbolic link that leads nowhere.
# Nothing when every part that is there is a folder.
not_a_folder() {
  local at=$1
  while [ ! -e "$at" ] && [ ! -L "$at" ]; do at=$(dirname -- "$at"); done
  if [ ! -e "$at" ]; then
    echo "'$at' is a symbolic link that leads nowhere (it loops, or what it names is gone)"
  elif [ ! -d "$at" ]; then
    echo "'$at' is a file, not a folder"
  fi
}

# Whether folder $1 (or the folder it would be made in) can be written.
# Prints the folder that decides.
writable() {
  local at=$1
  while [ ! -e "$at" ]; do at=$(dirname -- "$at"); done
  echo "$at"
  [ -w "$at" ] && [ -x "$at" ]
}

# Refuses when folder $1 (or the folder it would be made in) cannot be
# written; $2 says which folder it is, $3 what to give instead.
refuse_unwritable() {
  local at
  at=$(writable "$1") ||
    fail "$2 '$at' cannot be written (a read-only drive, or no permission): $3; nothing was changed"
}

# Refuses path $1 on the drive when a symbolic link on its way leads out
# of the shared folder, whose own place, links resolved, is $drive: what
# lies out there is on this workstation's own disks, which the other
# workstations do not see.
refuse_outside_drive() {
  local real
  real=$(realpath -m -- "$1")
  case "$real/" in
    "${drive%/}/"*) ;;
    *) fail "'$1' leads out of the shared folder '$shared' by a symbolic link (to '$real'), to a place the other" \
         "workstations do not see: make the link lead to a place on the drive; nothing was changed" ;;
  esac
}

# Refuses the data tree in folder $1 when a symbolic link anywhere in it
# leads off the drive, or leads nowhere (it loops, or what it names is
# gone), which the programs would stop at: the folders the links lead to
# on the drive are looked through too, each once.
refuse_links() {
  local -A seen=()
  local folders=("$1") at real link
  while [ ${#folders[@]} -gt 0 ]; do
    at=${folders[0]}
    folders=("${folders[@]:1}")
    real=$(realpath -e -- "$at" 2>/dev/null) || continue
    [ -z "${seen[$real]-}" ] || continue
    seen[$real]=1
    while IFS= read -r -d '' link; do
      [ -e "$link" ] || fail "'$link' is a symbolic link that leads nowhere (it loops, or what it names is gone):" \
        "remove it, or make it lead to a place on the drive; nothing was changed"
      refuse_outside_drive "$link"
      [ ! -d "$link" ] || folders+=("$link")
    done < <(find -P "$at/" -mindepth 1 -type l -print0 2>/dev/null)
  done
}

# The entries of the installation's data in folder $1 that the data tree
# in folder $2 lacks, by their paths below $1 ("./system/nest.ini"), names
# matched without regard to case, as the programs find them; a folder it
# lacks is named, not what lies in it. A line each, outer folders first.
lacking_data() {
  awk 'FILENAME == ARGV[1] { there[tolower($0)] = 1; next }
    !(tolower($0) in there) {
      for (up = $0; sub(/\/[^\/]*$/, "", up);) if (up in lacking) next
      lacking[$0] = 1
      print
    }' <(cd "$2" 2>/dev/null && find -L . -mindepth 1 -maxdepth 5 2>/dev/null || true) \
    <(cd "$1" && find . -mindepth 1 ! -name .keep | LC_ALL=C sort)
}

# Puts in the data tree in folder $2 each entry of the installation's data
# in folder $1 that it lacks, each renamed into place whole; what it has is
# kept as it is.
put_lacking_data() {
  local entry part there
  while IFS= read -r entry; do
    there=$2
    entry=${entry#./}
    part=$entry
    while [ "${part%%/*}" != "$part" ]; do
      there=$(entry_no_case "$there" "${part%%/*}")
      [ -n "$there" ] || fail "the data tree '$2' changed while the data were put there: run this again"
      part=${part#*/}
    done
    mv -nT -- "$1/$entry" "$there/$part" 2>/dev/null && [ ! -e "$1/$entry" ] ||
      fail "'$there/$part' could not be put in the data tree: make sure you can write to the drive and run this again"
  done < <(lacking_data "$1" "$2")
}

# The installation's data, for drive N:, in "nest" of the run's own folder
# in the shared folder: the demo's, whose paths name drive C, without the
# jobs of its queues.
prepare_data() {
  local settings
  make_staging
  copy_keeping_existing "$korv_demo_files/c" "$staging" 2>/dev/null ||
    fail "the data could not be copied to '$shared' (is the drive full?): make room there and run this again"
  settings="$staging/nest/network/user1/nestuser.ini"
  write_file "$staging/nestuser.ini" \
    "; user settings below the root, whose nesting options the system manager edits" \
    "$(ini_with_values "$settings" Trelmace.CurrentDesignDrive=n: Korvaline.CurrentProdDrive=n:)"
  mv -- "$staging/nestuser.ini" "$settings"
  # A new shop's queues start empty: the demo's queued job stays in the demo
  # installation, where no operator keys its number and cuts it by mistake.
  sed -i '/^[0-9][0-9]*=/d' "$staging/nest/system/jobqueue.dat" 2>/dev/null ||
    fail "the data could not be copied to '$shared' (is the drive full?): make room there and run this again"
}

# Writes file $1 of the data tree: a comment line $2 and the lines $3,
# which end in CR.
write_file() {
  printf '%s\r\n%s\n' "$2" "$3" > "$1" 2>/dev/null ||
    fail "'$1' could not be written (is the drive full?): make room there and run this again"
}

# The folders that runs stopped midway left in the shared folder.
leftovers() {
  find -H "$shared" -mindepth 1 -maxdepth 1 -type d -regextype posix-extended \
    -regex '.*/\.korvaline-[A-Za-z0-9]{6}' -print 2>/dev/null
}

# A folder of this run's own in the shared folder, where what the run puts
# on the drive is made before it is renamed into place.
make_staging() {
  staging=$(mktemp -d "$shared/.korvaline-XXXXXX" 2>/dev/null) &&
    chmod "$folder_mode" "$staging" 2>/dev/null ||
    fail "no folder could be made in '$shared': mount the network drive so that you can write to it"
}

# The names Windows keeps for its devices, whatever the case, as the
# programs' one name rule (platform/fs/path_name.cpp) has them for names of
# letters, digits, "-" and "_", the only names this script takes (its e2e
# test holds the two to agreement).
is_device_name() {
  [[ ${1^^} =~ ^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$ ]]
}

# Refuses the workstation name when the data tree in $1 holds another
# workstation whose name differs from it only in case: a Windows file
# server holds the two as one folder. The same workstation again, in the
# same case, is taken.
refuse_case_twin() {
  local stations entries twin
  stations=$(entry_no_case "$1" stations)
  [ -n "$stations" ] || return 0
  # The names as the drive spells them: a drive that ignores case finds the
  # other workstation's folder under this name too.
  entries=$(find -H "$stations" -mindepth 1 -maxdepth 1 -iname "$name" -printf '%f\n' 2>/dev/null)
  [ -n "$entries" ] || return 0
  ! grep -qxF -- "$name" <<< "$entries" || return 0
  twin=${entries%%$'\n'*}
  fail "workstation name '$name' is taken: the drive has workstation '$twin', the same name to a Windows file" \
    "server; give another name, or '$twin' to make that workstation again"
}

# The folder of the workstation's user settings in the data tree in $1: the
# folder of the user the shared system settings name, below the
# workstation's own folder. Refuses system settings, or a folder of the
# workstation's, that a link puts off the drive.
user_folder() {
  local system settings= stations user
  system=$(entry_no_case "$1" system)
  [ -z "$system" ] || settings=$(entry_no_case "$system" nest.ini)
  [ -z "$settings" ] || refuse_outside_drive "$settings"
  user=$(ini_value "$settings" UserInfo UserNumber 1)
  user=${user%%[!0-9]*}
  user=$((10#${user:-0}))
  [ "$user" -ne 0 ] || user=1
  stations=$(entry_no_case "$1" stations)
  refuse_outside_drive "${stations:-$1/stations}/$name/network/user$user"
  echo "${stations:-$1/stations}/$name/network/user$user"
}

# The workstation's user settings in folder $1 of the data tree: made in a
# folder of the run's own and renamed into place from the first folder on
# their way that is not there yet, so that a run stopped midway leaves no
# part of them in the tree.
make_user_settings() {
  local part=$1/nestuser.ini file
  why=$(not_a_folder "$1")
  [ -z "$why" ] || fail "$why, where the data tree needs a folder: move it away from the drive"
  while [ ! -e "$(dirname -- "$part")" ]; do part=$(dirname -- "$part"); done
  make_staging
  # $staging/new stands for $part.
  file=$staging/new
  if [ "$part" != "$1/nestuser.ini" ]; then
    mkdir -p "$staging/new${1#"$part"}"
    file=$staging/new${1#"$part"}/nestuser.ini
  fi
  write_file "$file" "; user settings of workstation $name" \
    "$(ini_with_values "$korv_demo_files/c/nest/network/user1/nestuser.ini" Trelmace.CurrentDesignDrive=n: \
      Korvaline.CurrentProdDrive=n:)"
  mv -T -- "$staging/new" "$part" 2>/dev/null ||
    fail "the folder '$1' cannot be made: make sure you can write to the drive"
  rm -rf -- "$staging"
  staging=
}

[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $(basename "$0") SHARED NAME [WINDOWS]" >&2; exit 2; }
shared=$1
name=$2
windows=${3:-${KORVALINE_WINDIR:-$HOME/.config/korvaline}}

# The name becomes a folder of the data tree; the folders become lines of
# the drive map, which a line end would split.
[[ $name =~ ^[A-Za-z0-9_-]{1,32}$ ]] || fail "'$name' is no workstation name: give 1 to 32 letters, digits, - or _"
! is_device_name "$name" ||
  fail "'$name' is no workstation name: Windows keeps it for a device, and a Windows file server holds no folder" \
    "of that name; give another name"
for folder in "$shared" "$windows"; do
  [[ $folder != *$'\n'* && $folder != *$'\r'* ]] ||
    fail "a folder name holds a line end, which the drive map cannot hold: give the folder by a name without one"
done
shared=$(realpath -ms -- "$shared")
windows=$(realpath -ms -- "$windows")
[[ $shared =~ [^[:space:]]$ ]] ||
  fail "'$shared' ends in a blank, which the drive map cannot hold: mount the network drive on a folder" \
    "whose name does not"

# The shared folder is there already: one that is not is a share not
# mounted yet or a typing error, and data put there would be this
# workstation's alone.
why=$(not_a_folder "$shared")
[ -z "$why" ] || fail "$why: give the folder the network drive is mounted on"
[ -d "$shared" ] || fail "the shared folder '$shared' is not there: mount the network drive there first or," \
  "to keep the data on this PC, make the folder first (mkdir -p '$shared'); nothing was made"
why=$(not_a_folder "$windows")
[ -z "$why" ] || fail "$why: give a Windows folder that is a folder, or one to be made where folders can be"

# The two folders in their places: the data tree in the shared folder, the
# workstation's settings in a Windows folder of its own beside it. Given
# the other way round, the script would make a data tree in the Windows
# folder and a workstation's settings in the shared one.
swapped="SHARED and WINDOWS may be swapped: give the folder the network drive is mounted on first, then the"
swapped="$swapped workstation's Windows folder; nothing was changed"
# Compared as given and with their symbolic links resolved: a folder given
# through a link is where the link leads.
real_shared=$(realpath -m -- "$shared")
real_windows=$(realpath -m -- "$windows")
[ "$shared" != "$windows" ] && [ "$real_shared" != "$real_windows" ] ||
  fail "the shared folder and the Windows folder are both '$shared': $swapped"
case "$windows/" in
  "$shared/"*) inside=1 ;;
  *) case "$real_windows/" in "$real_shared/"*) inside=1 ;; *) inside= ;; esac ;;
esac
[ -z "$inside" ] || fail "the Windows folder '$windows' is in the shared folder, where every workstation would" \
  "share it: give the workstation a Windows folder of its own off the drive; nothing was changed"
for file in dedever32.ini drives.map; do
  [ -z "$(entry_no_case "$shared" "$file")" ] ||
    fail "the shared folder '$shared' holds a workstation's settings ($file): $swapped"
done
for file in nest .korvaline-setup.lock; do
  [ ! -d "$windows" ] || [ -z "$(entry_no_case "$windows" "$file")" ] ||
    fail "the Windows folder '$windows' holds a shared drive's data ($file): $swapped"
done

# What the Windows folder gets, made aside first.
work=$(mktemp -d 2>/dev/null) ||
  fail "no temporary folder could be made in ${TMPDIR:-/tmp}: make room there, or give another as TMPDIR"
staging=
folder=
trap 'rm -rf "$work" ${staging:+"$staging"}' EXIT
root_dir="\\nest\\stations\\$name"
{
  printf '; configuration of workstation %s: its data on network drive N:\r\n' "$name" &&
    ini_with_values "$korv_demo_files/windows/dedever32.ini" system.NestHomeDrive=n: \
      "system.VodoZedworkRootDir=$root_dir"
} > "$work/dedever32.ini" 2>/dev/null &&
  # The job queue manager's and the DNC server's entry editors offer N: first.
  ini_with_values "$korv_demo_files/windows/jobqueue.ini" JobQueue.DefaultDrive=n: > "$work/jobqueue.ini" 2>/dev/null &&
  ini_with_values "$korv_demo_files/windows/jobqueue32.ini" JobQueue.DefaultDrive=n: > "$work/jobqueue32.ini" \
    2>/dev/null &&
  printf 'N:=%s\r\n' "$shared" > "$work/drives.map" 2>/dev/null ||
  fail "no file could be written in ${TMPDIR:-/tmp}: make room there, or give another as TMPDIR"

# Two files of a Windows folder say whose it is: dedever32.ini names the
# workstation's home drive and its root on the drive, drives.map the folder
# drive N: is. A Windows folder where neither names another workstation or
# drive is this workstation's own, whatever its programs and its user have
# changed in it (the job queue manager's and the DNC server's settings, the
# serial lines in the drive map) and whichever of its files it lost: only
# what it lacks is added. One where either names another is another
# installation's.
others=
settings=$(entry_no_case "$windows" dedever32.ini)
if [ -n "$settings" ]; then
  home=$(ini_value "$settings" system NestHomeDrive "")
  place=$(ini_value "$settings" system VodoZedworkRootDir "")
  [ "${home,,}" = n: ] && [ "${place,,}" = "${root_dir,,}" ] || others=dedever32.ini
fi
map=$(entry_no_case "$windows" drives.map)
mapped=
[ -z "$map" ] || mapped=$(map_value "$map" N:)
if [ -n "$map" ] && [ "$mapped" != "$shared" ] &&
  [ "$(realpath -m -- "$mapped" 2>/dev/null || true)" != "$real_shared" ]; then
  others="$others${others:+, }drives.map"
fi
missing=
for file in "$work"/*; do
  [ -e "$windows/$(basename "$file")" ] || missing=1
done
[ -z "$others" ] || fail "$windows holds other settings ($others): give another Windows folder or move them away"

# What the drive gets: the data tree when it holds none, what the
# installation's data has that a data tree there lacks, the workstation's
# user settings when it has none, and the clearing of what runs stopped
# midway left there. Asked first without the lock, so a second run, which
# changes nothing, writes nothing on the drive either.
drive=$(realpath -e -- "$shared")
root=$(entry_no_case "$shared" nest)
lacking=
if [ -n "$root" ]; then
  refuse_outside_drive "$root"
  refuse_links "$root"
  [ -z "$(lacking_data "$korv_demo_files/c/nest" "$root")" ] || lacking=1
  refuse_case_twin "$root"
  folder=$(user_folder "$root")
  why=$(not_a_folder "$folder")
  [ -z "$why" ] || fail "$why, where the data tree needs a folder: move it away from the drive"
fi
[ -z "$missing" ] ||
  refuse_unwritable "$windows" "the Windows folder" "give a Windows folder on a drive you can write to"
# Left folders are cleared where the drive can be written; a drive that
# cannot be has nothing to make either.
left=
[ -z "$(leftovers)" ] || ! writable "$shared" >/dev/null || left=1
if [ -z "$root" ] || [ -n "$lacking" ] || [ ! -e "$folder/nestuser.ini" ] || [ -n "$left" ]; then
  refuse_unwritable "$shared" "the shared folder" "mount the network drive so that you can write to it"
  [ -z "$root" ] || [ -e "$folder/nestuser.ini" ] ||
    refuse_unwritable "$folder" "the data tree's folder" "make sure you can write to the drive"

  # What is made on the drive is made for whoever can write to it: folders
  # take the shared folder's permissions, files the same without the right
  # to run them. Not its sticky bit: in a sticky folder only a file's owner
  # may rename another file over it, and the programs save every shared
  # file so, so one user could not save a shared file over one another user
  # saved last. What guards the data tree's files against links another
  # user puts in their place is the programs' own refusal of them (the
  # kernel's guard of links applies only in sticky folders).
  share_mode=$(stat -L -c %a -- "$shared")
  folder_mode=$(printf '%o' $((8#$share_mode & 8#2777)))
  own_umask=$(umask)
  umask "$(printf '%03o' $((~8#$share_mode & 8#777)))"

  # One workstation at a time from here: the lock is let go when the script
  # and what it started have ended, however they end. It is made once, for
  # whoever can write to the drive; one there already is taken whoever made
  # it, opened to be read where it cannot be written (a lock on the drive's
  # own disk needs no more).
  lock="$shared/.korvaline-setup.lock"
  refuse_outside_drive "$lock"
  # Never opened through a link or as anything but a plain file: another
  # user of the drive may have put one there.
  if [ -L "$lock" ] || { [ -e "$lock" ] && [ ! -f "$lock" ]; }; then
    fail "the lock '$lock' is a symbolic link or not a plain file: remove it while no workstation is being made," \
      "then run this again"
  fi
  { exec 9<>"$lock"; } 2>/dev/null || { exec 9<"$lock"; } 2>/dev/null ||
    fail "the lock '$lock' cannot be opened (no permission to read it): let every user who makes workstations" \
      "read it, or remove it while no workstation is being made"
  flock -E 3 -w 300 9 2>/dev/null || case $? in
    3) fail "another workstation's setup has held '$lock' for five minutes: let it end, then run this again" ;;
    *) fail "the lock '$lock' cannot be taken on this drive: let every user who makes workstations write to it" \
         "(chmod a+rw), then run this again" ;;
  esac

  # The folders of runs stopped midway: a run makes its own only holding the
  # lock, and what it started holds the lock too while it runs on, so no
  # folder left here is any running setup's.
  while IFS= read -r leftover; do
    rm -rf -- "$leftover" 2>/dev/null ||
      echo "$(basename "$0"): '$leftover', left by a setup stopped midway, cannot be removed" \
        "(no permission): remove it" >&2
  done < <(leftovers)

  # The data tree, once: made beside its place and renamed there whole, so
  # an interrupted run leaves none half made; the rename never moves it
  # into a folder that is there already. The demo's data name drive C;
  # here they are on N:.
  root=$(entry_no_case "$shared" nest)
  if [ -z "$root" ]; then
    echo "Putting the installation's data on the shared drive in $shared" >&2
    prepare_data
    if mv -T -- "$staging/nest" "$shared/nest" 2>/dev/null; then
      root="$shared/nest"
    else
      # Made meanwhile by a run that did not wait for the lock: its tree is
      # the one.
      root=$(entry_no_case "$shared" nest)
      [ -n "$root" ] || fail "the data could not be put in '$shared/nest': make sure you can write to the drive"
    fi
    rm -rf -- "$staging"
    staging=
  fi
  refuse_outside_drive "$root"
  refuse_links "$root"
  # A data tree that lacks some of the installation's data (a share that
  # holds an empty nest folder, one whose system folder was lost) gets what
  # it lacks, each part renamed into place whole; what it has is kept.
  if [ -n "$(lacking_data "$korv_demo_files/c/nest" "$root")" ]; then
    echo "Putting the installation's data that '$root' lacks there, keeping what it holds" >&2
    prepare_data
    put_lacking_data "$staging/nest" "$root"
    rm -rf -- "$staging"
    staging=
  fi
  refuse_case_twin "$root"
  folder=$(user_folder "$root")
  [ -e "$folder/nestuser.ini" ] || make_user_settings "$folder"
  umask "$own_umask"
fi

# The Windows folder's files, written whole or not at all: each first to
# a file of its own beside its place, and renamed into place once every one
# is written. What a run stopped midway left there the next run clears; a
# run that cannot write them all leaves nothing, not even the folder it
# made.
if [ -n "$missing" ]; then
  made=$windows
  while [ ! -e "$(dirname -- "$made")" ]; do made=$(dirname -- "$made"); done
  [ ! -e "$made" ] || made=
  unwritten() {
    rm -f -- "${written[@]}"
    [ -z "$made" ] || rm -rf -- "$made"
    fail "the Windows folder '$windows' could not be written (is its drive full?): make room there and run this" \
      "again; nothing was left there"
  }
  mkdir -p "$windows" 2>/dev/null || fail "the Windows folder '$windows' cannot be made: give one you can write to"
  find "$windows" -mindepth 1 -maxdepth 1 -type f -regextype posix-extended -regex '.*/\.korvaline-[A-Za-z0-9]{6}' \
    -delete 2>/dev/null || true
  written=()
  names=()
  file_mode=$(printf '%o' $((8#666 & ~8#$(umask))))
  for file in "$work"/*; do
    [ ! -e "$windows/$(basename "$file")" ] || continue
    temp=$(mktemp "$windows/.korvaline-XXXXXX" 2>/dev/null) || unwritten
    written+=("$temp")
    names+=("$(basename "$file")")
    cp -- "$file" "$temp" 2>/dev/null && chmod "$file_mode" "$temp" 2>/dev/null || unwritten
  done
  for at in "${!names[@]}"; do
    mv -T -- "${written[at]}" "$windows/${names[at]}" 2>/dev/null || unwritten
  done
fi
echo "$windows"
