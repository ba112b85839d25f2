#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each over its seed
# corpus, then fresh inputs.
#   scripts/fuzz.sh            what the test command runs: the corpora plus a bounded
#                              number of fresh runs (well under a minute in all)
#   scripts/fuzz.sh SECONDS    a longer run: SECONDS of fresh inputs per target
# New inputs that cover more go to build-fuzz/found/<target>/, not into the repository;
# a crash, hang or blow-up stops the script with the input written to build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-}
build_dir=build-fuzz
BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_CXX_COMPILER="$(command -v clang++)" \
  -DMORROWICK_FUZZ=ON -DMORROWICK_TESTS=OFF

# target:seed corpus folder
targets=(
  fuzz_registry_file:tests/platform/registry/corpus
  fuzz_picture:fuzz/corpus/picture
)
# A small quarantine keeps the address sanitizer's own holding of freed memory from counting
# against the memory limit, which is meant for the input's allocations.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  corpus=${entry#*:}
  found=$build_dir/found/$target
  mkdir -p "$found"
  limits=(-rss_limit_mb=256 -malloc_limit_mb=256 -artifact_prefix="$build_dir/$target-"
          -print_final_stats=1)
  if [ -n "$seconds" ]; then
    budget=(-timeout=1 -max_total_time="$seconds")
  else
    # The test command's run is the same every time (fixed seed and count), so it fails
    # only on a fault it has found before; a slow machine gets more room per input.
    budget=(-timeout=5 -seed=1 -runs=30000 -max_total_time=25)
  fi
  echo "== $target over $corpus"
  log=$build_dir/$target.log
  if ! "$build_dir/fuzz/$target" "${limits[@]}" "${budget[@]}" "$found" "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$target failed; the input is in $build_dir/" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
done
