#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators.
#   desktop-files-validate.sh APP_FOLDER
set -euo pipefail
app=$1
desktop-file-validate "$app/morrowick.desktop"
appstreamcli validate --no-net "$app/example.kelderwyn.Morrowick.metainfo.xml"
