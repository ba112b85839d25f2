# shellcheck shell=bash source-path=SCRIPTDIR
# Sourced by the scripts that start the services the tests use (displays, window managers,
# the print server, the Wayland desktop): how one that is not up is reported.
# service_not_up NAME LOG -> one line naming the service, then the last lines of its log;
# returns 1.
service_not_up() {
  echo "Not up: $1 (the end of its log, $2:)" >&2
  tail -n 20 "$2" 2>/dev/null | sed 's/^/  | /' >&2
  return 1
}

# wait_until TENTHS CMD [ARG...] -> succeeds as soon as the command does, fails when it has
# not within TENTHS tenths of a second.
wait_until() {
  local tenths=$1
  shift
  until "$@" 2>/dev/null; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || return 1
    sleep 0.1
  done
}
