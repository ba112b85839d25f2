#!/usr/bin/env bash
# The bash completion offers every option the program's --help lists, and no other.
#   completion-offers-every-option.sh PROGRAM COMPLETION
set -euo pipefail
program=$1 completion=$2
# shellcheck source=/dev/null
source "$completion"
mapfile -t listed < <(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help |
  grep -oE -- '(^|[ ,])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u)
COMP_WORDS=(Morrowick --)
COMP_CWORD=1
_morrowick
mapfile -t offered < <(printf '%s\n' "${COMPREPLY[@]}" | sort -u)
if [ "${listed[*]}" != "${offered[*]}" ]; then
  echo "FAILED: --help lists: ${listed[*]}" >&2
  echo "        completion offers: ${offered[*]}" >&2
  exit 1
fi
# After --delay come seconds, not options or files.
COMP_WORDS=(Morrowick --delay '')
COMP_CWORD=2
_morrowick
[ "${COMPREPLY[*]}" = "0 1 2 3 5 10" ] || { echo "FAILED: after --delay: ${COMPREPLY[*]}" >&2; exit 1; }
echo "The completion offers all ${#listed[@]} options: ${offered[*]}"
