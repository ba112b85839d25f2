#!/usr/bin/env bash
# Configures once and builds incrementally into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
launcher=()
# ccache makes rebuilds in fresh clones and side-by-side checkouts cheap where it is installed.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
fi
# AUTOMOC can miss a class added to a file it has scanned before: rescan when the set of
# sources changed since the last build.
sources_stamp="$build_dir/.sources-list"
sources_now=$(find . -path ./build\* -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort | sha1sum)
if [ "$(cat "$sources_stamp" 2>/dev/null)" != "$sources_now" ]; then
  find "$build_dir" -path '*_autogen/timestamp' -delete
fi
cmake --build "$build_dir"
echo "$sources_now" >"$sources_stamp"
