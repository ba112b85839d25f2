#!/usr/bin/env bash
# Builds the benchmarks, runs them on virtual X displays of their own (1920x1080 and
# 3840x2160, 24-bit) and on headless Wayland desktops (1920x1080, through the screenshot
# portal), and prints one table of medians and ratios, also written to
# bench/results/latest.md. Ours and each baseline run interleaved in the same process.
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${BENCH_REPETITIONS:-25}
first_runs=${BENCH_FIRST_RUNS:-7}
memory_runs=${BENCH_MEMORY_RUNS:-3}
memory_captures=50
memory_cycles=50
startup_runs=${BENCH_STARTUP_RUNS:-15}
output_repetitions=${BENCH_OUTPUT_REPETITIONS:-9}
selection_repetitions=${BENCH_SELECTION_REPETITIONS:-15}
portal_repetitions=${BENCH_PORTAL_REPETITIONS:-9}
sizes=(1920x1080 3840x2160)

scripts/install-deps.sh bench
scripts/install-deps.sh gnome
build="build-bench"
BUILD_DIR=$build scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DMORROWICK_BENCH=ON \
  -DMORROWICK_TESTS=OFF --target CaptureBench --target FirstCaptureBench --target MemoryProbe \
  --target DesktopPattern --target ResultTable --target PortalBench --target OutputBench \
  --target SelectionBench --target StartUpProbe --target ScreenCopyBench --target Morrowick
bin=$build/bench

results=bench/results
raw=$results/raw
rm -rf "$raw"
mkdir -p "$raw"

source scripts/xvfb.sh
source scripts/window-manager.sh
pattern_pids=()
stop_all() {
  stop_window_manager
  for pid in "${pattern_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_xvfbs
}
trap stop_all EXIT
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE

# Keeps the pattern on the desktop while it runs; waits until it is there.
show_pattern() {
  local ready=$raw/pattern-$1.ready
  "$bin/DesktopPattern" >"$ready" &
  pattern_pids+=($!)
  for _ in $(seq 200); do
    grep -q ready "$ready" 2>/dev/null && return 0
    kill -0 "${pattern_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "The desktop pattern did not appear on $DISPLAY" >&2
  return 1
}

for size in "${sizes[@]}"; do
  start_xvfb 24 "$size"
  export DISPLAY=$XVFB_DISPLAY
  show_pattern "$size"
  echo "== $size on $DISPLAY" >&2
  "$bin/CaptureBench" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
    --benchmark_out="$raw/capture-$size.json" --benchmark_out_format=json >&2
  # Save As on tmpfs and on the disk the build lives on; Open; Copy.
  "$bin/OutputBench" --benchmark_repetitions="$output_repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
    --benchmark_out="$raw/output-$size.json" --benchmark_out_format=json /dev/shm "$build" >&2
  # The crop's release and the rectangle overlay.
  "$bin/SelectionBench" --benchmark_repetitions="$selection_repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
    --benchmark_out="$raw/selection-$size.json" --benchmark_out_format=json >&2
  # Start-up with the first capture's memory readied and without, alternating.
  for run in $(seq "$startup_runs"); do
    "$bin/StartUpProbe" shm >"$raw/startup-$size-shm-$run.json"
    "$bin/StartUpProbe" get-image >"$raw/startup-$size-get-image-$run.json"
  done
  for run in $(seq "$first_runs"); do
    "$bin/FirstCaptureBench" --benchmark_out="$raw/first-$size-$run.json" \
      --benchmark_out_format=json >/dev/null
  done
  # Empty and holding runs alternate, so drift in the machine hits both alike.
  for run in $(seq "$memory_runs"); do
    "$bin/MemoryProbe" 0 >"$raw/memory-$size-empty-$run.json"
    "$bin/MemoryProbe" "$memory_captures" >"$raw/memory-$size-captures-$run.json"
    "$bin/MemoryProbe" overlay >"$raw/memory-$size-overlay-$run.json"
    "$bin/MemoryProbe" cycles "$memory_cycles" >"$raw/memory-$size-cycles-$run.json"
  done
  bench/WholeProcess.sh "$build/app/Morrowick" "$raw" "$size"
done

# The capture and its hide under real window managers, on the first size.
under_managers=()
capture_under() {
  local label=$1
  start_window_manager "$label"
  "$bin/CaptureBench" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
    --benchmark_filter='capture_steady|hide|raw_shm' \
    --benchmark_out="$raw/capture-${sizes[0]}-$label.json" --benchmark_out_format=json >&2
  stop_window_manager
  under_managers+=("${sizes[0]}-$label")
}
stop_xvfbs
start_xvfb 24 "${sizes[0]}"
export DISPLAY=$XVFB_DISPLAY
show_pattern "${sizes[0]}-managers"
for manager in $(window_manager_names); do capture_under "$manager"; done

# The portal grab on each Wayland desktop: sway, GNOME, and KDE where its packages are
# installed (MORROWICK_TEST_KDE=1 ./test.sh or scripts/install-deps.sh kde). The benchmark
# runs as the session's user, so its JSON comes on stdout.
source scripts/wayland-session.sh
portal_desktops=(sway gnome)
! command -v kwin_wayland >/dev/null || portal_desktops+=(kde)
# KWin lets only the programs its desktop files list use its own screenshot interface.
kwin_listed=(--screenshot-program "$PWD/$bin/PortalBench"
  --screenshot-program "$PWD/$build/app/Morrowick")
# A benchmark program of $bin in the session, its JSON into $raw/FILE. One that fails (a
# portal that refuses) leaves its rows out of the table; the other desktops still run.
wayland_bench() {
  scripts/in-wayland-session.sh "$bin/$1" --benchmark_repetitions="$portal_repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
    --benchmark_format=json >"$raw/$2" && return 0
  echo "$1 failed on $desktop: its rows are left out" >&2
  rm -f "$raw/$2"
}
for desktop in "${portal_desktops[@]}"; do
  listed=()
  [ "$desktop" != kde ] || listed=("${kwin_listed[@]}")
  if start_wayland_session "$desktop" 1920x1080 '#336699' "${listed[@]}"; then
    echo "== 1920x1080 on $desktop" >&2
    wayland_bench PortalBench "portal-$desktop-1920x1080.json"
    # sway's own screen copy beside grim and the portal.
    [ "$desktop" != sway ] || wayland_bench ScreenCopyBench screencopy-sway-1920x1080.json
    stop_wayland_session
  fi
done

"$bin/ResultTable" "$raw" "${sizes[@]}" "${under_managers[@]}" | tee "$results/latest.md"

# The settings store: the program's start with a store of 10,000 keys against an empty
# store, and one value read from a 30 MB store against reading its bytes.
cmake --build "$build" --target SettingsStoreBench
start_xvfb 24 1920x1080
DISPLAY=$XVFB_DISPLAY "$bin/SettingsStoreBench" "${BENCH_SETTINGS_RUNS:-15}" \
  | tee -a "$results/latest.md"
