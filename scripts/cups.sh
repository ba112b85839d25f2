# shellcheck shell=bash source-path=SCRIPTDIR
# Sourced by the test script: starts a private CUPS server whose default destination is a
# PDF printer, and stops it again. Nothing is shared with the system's own CUPS or with
# another run: configuration, spool and socket live in a fresh folder, and no TCP port
# is opened.
# start_cups -> exports CUPS_SERVER (the server's socket) and MORROWICK_TEST_PDF_DIR (where
# the printer writes its PDF files); fails, showing the server's log, when it is not up.
# stop_cups ends the server and removes the folder.
source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
cups_pid=
cups_dir=
# cups-pdf reads its settings from /etc/cups only, so each run leaves an instance file
# there (cups-pdf-morrowick<run>.conf) naming its folder.
cups_pdf_instances=/etc/cups/cups-pdf-morrowick
stop_cups() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null || true
    wait "$cups_pid" 2>/dev/null || true
  fi
  [ -z "$cups_dir" ] || rm -rf "$cups_dir"
  remove_stale_cups_instances
  cups_pid='' cups_dir=''
  return 0
}
# An instance file whose folder is gone belongs to a run that has ended, however it ended.
# The run's watcher and stop_cups both clear up once the server has ended: a file the
# other one has just removed is no failure.
remove_stale_cups_instances() {
  local conf folder
  for conf in "$cups_pdf_instances"*.conf; do
    [ -f "$conf" ] || continue
    folder=$(sed -n 's/^Out \(.*\)\/pdf$/\1/p' "$conf" 2>/dev/null) || continue
    if [ -z "$folder" ] || [ ! -d "$folder" ]; then rm -f "$conf"; fi
  done
}
start_cups() {
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  if ! command -v cupsd >/dev/null || [ ! -f "$ppd" ]; then
    echo "Not up: the private CUPS server (CUPS or cups-pdf is not installed)" >&2
    return 1
  fi
  remove_stale_cups_instances
  cups_dir=$(mktemp -d)
  # The filters run as the unprivileged user lp and must reach the spool and the output.
  chmod 755 "$cups_dir"
  mkdir -p "$cups_dir"/{conf/ppd,spool/tmp,cache,state,log,pdf}
  chmod 1777 "$cups_dir"/spool/tmp "$cups_dir"/pdf
  cat >"$cups_dir/conf/cupsd.conf" <<CONF
Listen $cups_dir/socket
LogLevel ${CUPS_LOG_LEVEL:-warn}
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$cups_dir/conf/cups-files.conf" <<CONF
ServerRoot $cups_dir/conf
RequestRoot $cups_dir/spool
TempDir $cups_dir/spool/tmp
CacheDir $cups_dir/cache
StateDir $cups_dir/state
AccessLog $cups_dir/log/access_log
ErrorLog $cups_dir/log/error_log
PageLog $cups_dir/log/page_log
Sandboxing Relaxed
CONF
  # cups-pdf reads its settings from /etc/cups only; an instance of its own there (the
  # device cups-pdf:/NAME reads cups-pdf-NAME.conf) keeps its output in our folder.
  local instance
  instance=morrowick$(basename "$cups_dir" | tr -cd 'A-Za-z0-9')
  cat >"/etc/cups/cups-pdf-$instance.conf" <<CONF
Out $cups_dir/pdf
AnonDirName $cups_dir/pdf
Spool $cups_dir/spool/cups-pdf
Log $cups_dir/log
Grp root
UserUMask 0022
CONF
  # The server and a watcher that removes the run's folder and instance file once the
  # server has ended both go with this shell, however it ends.
  setpriv --pdeathsig TERM cupsd -f -c "$cups_dir/conf/cupsd.conf" \
    -s "$cups_dir/conf/cups-files.conf" >"$cups_dir/log/cupsd.log" 2>&1 &
  cups_pid=$!
  local folder=$cups_dir
  (
    trap '' TERM INT HUP
    while kill -0 "$cups_pid" 2>/dev/null; do sleep 1; done
    rm -rf "$folder"
    remove_stale_cups_instances
  ) >/dev/null 2>&1 </dev/null &
  disown $!
  export CUPS_SERVER=$cups_dir/socket
  if ! wait_until 100 cups_up ||
    ! { lpadmin -p PDF -E -v "cups-pdf:/$instance" -P "$ppd" && lpadmin -d PDF; }; then
    cat "$cups_dir/log/cupsd.log" >>"$cups_dir/log/error_log" 2>/dev/null
    service_not_up "the private CUPS server with its PDF printer" "$cups_dir/log/error_log"
    stop_cups
    return 1
  fi
  export MORROWICK_TEST_PDF_DIR=$cups_dir/pdf
}

cups_up() {
  [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1
}
