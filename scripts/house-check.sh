#!/usr/bin/env bash
# The house rules the test command checks: every shell script is shellcheck clean and
# every C++ file is formatted by the checked-in .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything but build trees and the repository's own folder.
sources() {
  find . \( -path './build*' -o -path ./.git \) -prune -o -type f \( "$@" \) -print0
}
status=0
sources -name '*.sh' -o -path ./.ci/run | xargs -0 shellcheck -x -P SCRIPTDIR || status=1
sources -name '*.cpp' -o -name '*.h' | xargs -0 clang-format --dry-run -Werror || status=1
[ "$status" = 0 ] && echo "House check: shell scripts and C++ formatting clean."
exit $status
