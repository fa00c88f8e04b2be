#!/usr/bin/env bash
# A soak of a whole site on this PC: the programs of two programming
# workstations and the shop-floor PC on one shared installation, as the
# README's shared-installation script makes it, under a shop's load for
# MINUTES minutes:
#
#   scripts/site-soak.sh MINUTES [FOLDER [SEED]]
#
# The DNC server program runs (offscreen) on the shop-floor workstation with
# eight Burny machines on the network, each a simulated control that every
# 0.3 to 1.5 s asks for a job of its queue or sends a program up; each
# programming workstation posts a new nest to one machine's queue every 2 to
# 6 s through the nesting program; the system manager saves the nest options
# every 15 to 30 s. At the end it prints what was sent, what arrived and
# what was lost: every download byte for byte and counted once, every upload
# stored or refused with a log line and EOT; each loss with its time, what
# the machine sent and the log lines around it. Answers later than 5 s are
# listed with the load the PC was under; they are no loss unless the
# machine gave up waiting.
#
#   FOLDER  where the site is made; it must not exist yet or be empty (by
#           default a new folder below /tmp). The report is FOLDER/soak/report.txt.
#   SEED    the seed of the machines', workstations' and system manager's
#           choices, printed at the start so a run can be repeated (by
#           default a new one).
#
# Builds the programs and the soak first (build/release, as
# scripts/build-programs.sh does). Exits 0 when nothing was lost, 1 when
# anything was, 2 when the soak could not run.
set -euo pipefail
usage() {
  echo "usage: $(basename "$0") MINUTES [FOLDER [SEED]]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 3 ] || usage
minutes=$1
[[ $minutes =~ ^[0-9]+(\.[0-9]+)?$ ]] && [[ $minutes != 0 && $minutes != 0.0 ]] || usage
folder=${2:-}
seed=${3:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
[[ $seed =~ ^[0-9]+$ ]] || usage
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "$folder" ]; then
  folder=$(mktemp -d /tmp/korvaline-soak-XXXXXX)
elif [ -e "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
  echo "$(basename "$0"): $folder is not empty: give a new folder for a fresh site" >&2
  exit 2
fi
folder=$(realpath -m -- "$folder")

source "$root/scripts/jobs.sh"
"$root/scripts/build-programs.sh"
cmake --build "$root/build/release" -j "$korv_jobs" --target site_soak

# Three workstations on one network drive, which here is a folder of this
# PC: two programming PCs and the shop floor.
mkdir -p "$folder/n"
for station in design1 design2 shopfloor; do
  "$root/scripts/make-shared-installation.sh" "$folder/n" "$station" "$folder/$station" >/dev/null
done
exec "$root/build/release/bin/site_soak" run "$folder" "$minutes" "$seed"
