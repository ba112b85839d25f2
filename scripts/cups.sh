# Sourced by the test script: starts a private CUPS server whose default destination is a
# PDF printer, and stops it again. Nothing is shared with the system's own CUPS or with
# another run: configuration, spool and socket live in a fresh folder, and no TCP port
# is opened.
# start_cups -> exports CUPS_SERVER (the server's socket) and MORROWICK_TEST_PDF_DIR (where
# the printer writes its PDF files); stop_cups ends the server and removes the folder.
cups_pid=
cups_dir=
cups_pdf_conf=
stop_cups() {
  [ -n "$cups_pid" ] && kill "$cups_pid" 2>/dev/null && wait "$cups_pid" 2>/dev/null
  [ -n "$cups_dir" ] && rm -rf "$cups_dir"
  [ -n "$cups_pdf_conf" ] && rm -f "$cups_pdf_conf"
  cups_pid= cups_dir= cups_pdf_conf=
  return 0
}
start_cups() {
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd tries
  command -v cupsd >/dev/null && [ -f "$ppd" ] || { echo "CUPS or cups-pdf missing" >&2; return 1; }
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
  cups_pdf_conf=/etc/cups/cups-pdf-$instance.conf
  cat >"$cups_pdf_conf" <<CONF
Out $cups_dir/pdf
AnonDirName $cups_dir/pdf
Spool $cups_dir/spool/cups-pdf
Log $cups_dir/log
Grp root
UserUMask 0022
CONF
  cupsd -f -c "$cups_dir/conf/cupsd.conf" -s "$cups_dir/conf/cups-files.conf" &
  cups_pid=$!
  export CUPS_SERVER=$cups_dir/socket
  for tries in $(seq 100); do
    [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
  lpadmin -p PDF -E -v "cups-pdf:/$instance" -P "$ppd" && lpadmin -d PDF || {
    echo "The private CUPS server did not take the PDF printer" >&2
    cat "$cups_dir/log/error_log" >&2 2>/dev/null
    stop_cups
    return 1
  }
  export MORROWICK_TEST_PDF_DIR=$cups_dir/pdf
}
