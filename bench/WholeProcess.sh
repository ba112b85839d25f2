#!/usr/bin/env bash
# Times whole processes as users run them: `Morrowick --full-screen` beside Debian's
# screen-capture tools, each writing the whole screen of $DISPLAY to a file. Runs in
# rounds, the commands shuffled in each, so drift in the machine hits every command
# alike; every round's hyperfine export lands in RAW_DIR/process-SIZE-ROUND.json.
# Usage: WholeProcess.sh MORROWICK RAW_DIR SIZE
set -euo pipefail
morrowick=$1 raw=$2 size=$3
rounds=${BENCH_PROCESS_ROUNDS:-6}
runs=${BENCH_PROCESS_RUNS:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# name and command line; names are what the table looks up.
commands=(
  "ours-bmp" "$morrowick --full-screen $out/ours.bmp"
  "ours-png" "$morrowick --full-screen $out/ours.png"
  "ours-stdout-png" "$morrowick --full-screen -"
  "ours-startup" "$morrowick --version"
  "scrot-bmp" "scrot --overwrite $out/scrot.bmp"
  "scrot-png" "scrot --overwrite $out/scrot.png"
  "maim-png" "maim $out/maim.png"
  "import-png" "import -window root $out/import.png"
  "xwd" "xwd -root -silent -out $out/screen.xwd"
)

for round in $(seq "$rounds"); do
  arguments=()
  for index in $(seq 0 2 $((${#commands[@]} - 2)) | shuf); do
    arguments+=(-n "${commands[index]}" "${commands[index + 1]}")
  done
  hyperfine -N --warmup 1 --runs "$runs" --output=pipe --style none \
    --export-json "$raw/process-$size-$round.json" "${arguments[@]}" >/dev/null
done
# Each file's name and size in bytes, for the table's size rows.
(cd "$out" && stat -c '%n %s' -- *) >"$raw/process-$size-files.txt"
