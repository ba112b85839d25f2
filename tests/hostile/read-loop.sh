#!/usr/bin/env bash
# Run as the intruder by two-users.sh: reads the start of every file in FOLDER over and
# over, printing once the name of each that began with PNG's signature, until STOP exists;
# then it reads them all once more, so what the victim left behind is read too.
# read-loop.sh FOLDER STOP
set -uo pipefail
shopt -s nullglob dotglob
export LC_ALL=C
folder=$1 stop=$2
png=$'\x89PNG\r\n\x1a\n'
declare -A told=()
sweep() {
  local file start
  for file in "$folder"/*; do
    IFS= read -r -N 8 start 2>/dev/null <"$file" || continue
    if [ "$start" = "$png" ] && [ -z "${told[$file]:-}" ]; then
      told[$file]=1
      printf '%s\n' "${file##*/}"
    fi
  done
}
until [ -e "$stop" ]; do
  sweep
  sleep 0.005
done
sweep
