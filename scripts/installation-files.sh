# Sourced by the scripts that make an installation: where the demo
# installation's files are, and how they are copied and changed without
# losing anything a user already has.
korv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
korv_demo_files="$korv_root/testdata/demo"

# Copies the contents of folder $1 into folder $2, keeping every file $2
# already has; the placeholders that keep empty folders in git are not
# copied. What is made takes the permissions the umask gives, as the files
# the programs make do, not those of the source tree's checkout. Fails at
# the first step that fails, also where a caller tests it.
copy_keeping_existing() {
  mkdir -p "$2" && cp -Rn --no-preserve=mode "$1/." "$2/" && find "$2" -name .keep -delete
}

# Prints ini file $1 with each SECTION.KEY=VALUE argument after it giving
# that key of that section its value: in the key's own line where the
# section has one, else in a line first in the section (names matched
# without regard to case). Comment lines are left out; lines end in CR LF,
# as the programs write them.
ini_with_values() {
  local file=$1 pass line section key pair name has=
  shift
  for pass in scan print; do
    section=
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line%$'\r'}
      [ "${line:0:1}" = ";" ] && continue
      if [[ $line =~ ^\[(.*)\]$ ]]; then
        section=${BASH_REMATCH[1],,}
        [ $pass = print ] || continue
        printf '%s\r\n' "$line"
        for pair in "$@"; do
          name=${pair%%=*}
          key=${name,,}
          if [ "${key%%.*}" = "$section" ] && [[ $has != *"|$key|"* ]]; then
            printf '%s\r\n' "${name#*.}=${pair#*=}"
          fi
        done
        continue
      fi
      if [[ $line == *=* ]]; then
        key="$section.${line%%=*}"
        for pair in "$@"; do
          name=${pair%%=*}
          [ "${name,,}" = "${key,,}" ] || continue
          if [ $pass = scan ]; then has="$has|${key,,}|"; else line="${line%%=*}=${pair#*=}"; fi
        done
      fi
      [ $pass = scan ] || printf '%s\r\n' "$line"
    done < "$file"
  done
}
