#!/usr/bin/env bash
# Configures and builds incrementally into build/ (or $BUILD_DIR).
#   scripts/build.sh [-DNAME=VALUE...] [--target TARGET...]
# The tree is configured again only when a -D setting differs from the one it was
# configured with; --target builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
settings=() targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) settings+=("$1"); shift ;;
  esac
done
launcher=()
# ccache makes rebuilds in fresh clones and side-by-side checkouts cheap where it is installed.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
configured() {
  [ -f "$build_dir/build.ninja" ] || return 1
  local setting name value
  for setting in "${settings[@]}"; do
    name=${setting#-D} value=${name#*=} name=${name%%=*}
    grep -qxE "${name}(:[A-Z]+)?=${value}" "$build_dir/CMakeCache.txt" || return 1
  done
}
if ! configured; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    "${settings[@]}"
fi
# AUTOMOC can miss a class added to a file it has scanned before: rescan when the set of
# sources changed since the last build.
sources_stamp="$build_dir/.sources-list"
sources_now=$(find . -path ./build\* -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort | sha1sum)
if [ "$(cat "$sources_stamp" 2>/dev/null)" != "$sources_now" ]; then
  find "$build_dir" -path '*_autogen/timestamp' -delete
fi
cmake --build "$build_dir" "${targets[@]}"
echo "$sources_now" >"$sources_stamp"
