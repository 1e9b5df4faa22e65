#!/usr/bin/env bash
# The message broker alone, for running its tests by hand (scripts/test.sh
# starts and stops it itself through scripts/services.sh):
#   scripts/broker.sh start [folder]   starts it with base, configuration and
#                                      data in <folder> (build/broker unless
#                                      given), waits until it accepts STOMP
#                                      connections (30 s at most) and prints
#                                      the variables its tests read, e.g.
#                                      eval "$(scripts/broker.sh start)"
#   scripts/broker.sh stop [folder]    stops the broker of that folder by its
#                                      pid and removes the folder
#   scripts/broker.sh down folder      stops the broker of that folder and keeps
#                                      the folder (its ports and data)
#   scripts/broker.sh up folder        starts the broker of a folder that `down`
#                                      left again, on the same ports
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/services.sh
source "$root/scripts/services.sh"

command=${1:-}
base=${2:-$root/build/broker}
case $command in
  start)
    if [[ -f $base/activemq/broker.pid ]] && kill -0 "$(cat "$base/activemq/broker.pid")" 2>/dev/null; then
      echo "broker.sh: a broker already runs in $base (scripts/broker.sh stop)" >&2
      exit 1
    fi
    rm -rf "$base"
    mkdir -p "$base"
    QEV_SERVICES_DIR=$(cd "$base" && pwd)
    if ! qev_activemq_start >&2; then
      qev_activemq_stop
      exit 1
    fi
    printf 'export QEV_BROKER_URI=%s QEV_BROKER_OPENWIRE_URI=%s\n' "$QEV_BROKER_URI" "$QEV_BROKER_OPENWIRE_URI" | tee "$base/broker.env"
    ;;
  stop)
    if [[ -f $base/activemq/broker.pid ]]; then
      _qev_stop_pid "$(cat "$base/activemq/broker.pid")"
    fi
    rm -rf "$base"
    ;;
  down)
    if [[ -f $base/activemq/broker.pid ]]; then
      _qev_stop_pid "$(cat "$base/activemq/broker.pid")"
    fi
    ;;
  up)
    folder=$base/activemq
    qev_activemq_relaunch "$folder" >&2 || { _qev_stop_pid "${QEV_ACTIVEMQ_PID:-}"; exit 1; }
    ;;
  *)
    echo "usage: scripts/broker.sh start|stop [folder], scripts/broker.sh down|up folder" >&2
    exit 2
    ;;
esac
