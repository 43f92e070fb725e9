#!/bin/sh
# Starts or stops the Wine server of the prefix named by WINEPREFIX: "start" makes the prefix when
# it is missing and leaves a persistent server with Wine's services running, which spares every
# run their start; "stop" ends them all. Wine's messages go to wine-desktop.log, shown on failure.
set -u
log=wine-desktop.log

stop() {
  wineserver --kill 2>/dev/null
  wineserver --wait
}

case "$1" in
start)
  # The services outlive this script, so none of them may hold its output, which CTest waits on.
  # Making a prefix ends with its server stopping; the persistent one is started after that.
  if ! { stop && wineboot --init && stop && wineserver --persistent && wineboot --init; } \
    </dev/null >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  ;;
stop) stop ;;
*) exit 2 ;;
esac
