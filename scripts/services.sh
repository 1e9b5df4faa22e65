# Services that tests talk to, started once for a whole test run: sourced by
# scripts/test.sh (and by anyone who runs ctest by hand:
#   source scripts/services.sh; qev_services_start postgres; ...; qev_services_stop).
# Installs nothing (scripts/packages.txt does). Each service runs on loopback or
# on a unix socket in a folder of its own under one temporary folder, is
# waited for with a readiness check bounded by QEV_SERVICE_TIMEOUT seconds (60
# unless set), and exports to the tests what they need to reach it:
#   postgres  a throw-away PostgreSQL 15 cluster (initdb, pg_ctl), no TCP:
#             QEV_PG_HOST (the socket's folder), QEV_PG_PORT (names the socket),
#             QEV_PG_USER, QEV_PG_PASSWORD (scram-sha-256), QEV_PG_DATABASE
#   jack      JACK's dummy driver (no sound card, no real-time scheduling):
#             JACK_DEFAULT_SERVER (a server name of its own), QEV_JACK_LOGS
#             (a folder where the JACK servers that tests start of their own
#             write their logs, kept with the service's)
#   activemq  the message broker on loopback (scripts/broker.sh runs it alone):
#             QEV_BROKER_URI (its STOMP connector, tcp://127.0.0.1:<port>),
#             QEV_BROKER_OPENWIRE_URI (its OpenWire connector)
#   xvfb      an X server on a free display: DISPLAY
# A test marks the services it needs with the CTest label "service:<name>,..."
# (qev_add_test SERVICES); scripts/test.sh starts those and no others. A test
# whose variables are missing must fail: the run it is in did not start its
# service. The broker's tests alone skip with a message when QEV_BROKER_URI
# is missing in a plain ctest; test.sh sets QEV_SERVICES_REQUIRED=1, where
# they fail too. qev_services_start returns non-zero and says why when a
# service does not come up in time; qev_services_stop stops everything
# started, in reverse order, and removes the folder (test.sh calls it from its
# EXIT trap, so it runs also when a test or the build fails; a watchdog does
# the same once the shell that started them has gone without it, killed);
# qev_services_keep_logs <folder> copies the services' logs there before
# (test.sh does when tests failed).

QEV_SERVICES_STARTED=()
QEV_SERVICES_DIR=
QEV_SERVICES_SCRIPT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/services.sh

_qev_service_timeout() { echo "${QEV_SERVICE_TIMEOUT:-60}"; }

# _qev_service_folder <name>: makes the service's folder and sets `folder` to it
# (in the caller's shell, so that the stop functions find the folders again).
_qev_service_folder() {
  if [[ -z $QEV_SERVICES_DIR ]]; then
    QEV_SERVICES_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qev_services.XXXXXX") || return 1
    chmod 755 "$QEV_SERVICES_DIR"
    _qev_services_watchdog_start
  fi
  folder=$QEV_SERVICES_DIR/$1
  mkdir -p "$folder"
}

# The services outlive no shell that started them. With the folder comes a
# watchdog in a session of its own (out of reach of the signals its owner's
# process group gets) that looks every half second whether the shell that
# made the folder still runs; once that shell has gone without stopping its
# services (killed, SIGKILL included), the watchdog stops them as
# qev_services_stop does, from what the folder's "state" records (their
# processes, the JACK server's name), and removes the folder. It ignores INT,
# TERM and HUP, and ends once the folder is gone (qev_services_stop removes it).
_qev_services_watchdog_start() {
  local owner=$BASHPID
  setsid -f bash -c 'source "$1" && _qev_services_watchdog "$2" "$3"' qev_services_watchdog \
    "$QEV_SERVICES_SCRIPT" "$owner" "$QEV_SERVICES_DIR" </dev/null >/dev/null 2>&1 || true
}

_qev_services_watchdog() {
  local owner=$1 dir=$2
  trap '' INT TERM HUP
  while [[ -d $dir ]] && _qev_running "$owner"; do sleep 0.5; done
  # Gone with its services stopped (the folder with them), or not (killed,
  # in the middle of their stop too).
  [[ -d $dir && -f $dir/state ]] || exit 0
  # shellcheck disable=SC1091
  source "$dir/state"
  QEV_SERVICES_DIR=$dir
  QEV_SERVICE_STOP_TENTHS=20
  qev_services_stop >/dev/null 2>&1
}

# Records what the watchdog needs to stop the services in the folder's
# "state": the services started, their processes and the JACK server's name.
_qev_services_save() {
  [[ -n $QEV_SERVICES_DIR && -d $QEV_SERVICES_DIR ]] || return 0
  declare -p QEV_SERVICES_STARTED QEV_JACK_PID QEV_JACK_NAME QEV_ACTIVEMQ_PID QEV_XVFB_PID 2>/dev/null |
    sed -E -e 's/^declare -- /declare -g /;t' -e 's/^declare -([a-zA-Z]+) /declare -g\1 /' >"$QEV_SERVICES_DIR/state.new" &&
    mv -f "$QEV_SERVICES_DIR/state.new" "$QEV_SERVICES_DIR/state"
}

_qev_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# _qev_wait_until <seconds> <pid or empty> <command...>: runs the command every
# tenth of a second until it succeeds; fails when the time is up or the
# process <pid> ended.
_qev_wait_until() {
  local seconds=$1 pid=$2
  shift 2
  local limit=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= limit)); then return 1; fi
    if [[ -n $pid ]] && ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
}

# The account a server that refuses root runs as, and the prefix of its commands.
_qev_as_account() {
  if [[ $(id -u) == 0 ]]; then
    chown -R "$1:" "$2" && echo "runuser -u $1 --"
  fi
}

_qev_service_failed() {
  local name=$1 log=$2
  echo "services: $name did not start (it ended, or was not ready within $(_qev_service_timeout) s)" >&2
  [[ -f $log ]] && tail -n 30 "$log" | sed "s/^/services: $name: /" >&2
  return 1
}

# _qev_service_up <name> <pid> <log> <check...>: records a server started in the
# background as running, and waits until the check succeeds (bounded; fails
# at once when the server ends), showing the end of its log when it does not.
_qev_service_up() {
  local name=$1 pid=$2 log=$3
  shift 3
  QEV_SERVICES_STARTED+=("$name")
  _qev_services_save
  _qev_wait_until "$(_qev_service_timeout)" "$pid" "$@" || _qev_service_failed "$name" "$log"
}

# --- PostgreSQL ------------------------------------------------------------
qev_postgres_start() {
  local bin=${QEV_PG_BIN:-/usr/lib/postgresql/15/bin} folder as port password
  [[ -x $bin/initdb && -x $bin/pg_ctl ]] || { echo "services: no PostgreSQL in $bin" >&2; return 1; }
  _qev_service_folder postgres || return 1
  port=$(_qev_free_port) || return 1
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  echo "$password" >"$folder/pw"
  chmod 600 "$folder/pw"
  as=$(_qev_as_account postgres "$folder") || { echo "services: cannot give $folder to postgres" >&2; return 1; }
  if ! $as "$bin/initdb" -D "$folder/data" -U postgres --auth=scram-sha-256 --pwfile="$folder/pw" \
       --no-locale -E UTF8 >"$folder/initdb.log" 2>&1; then
    rm -f "$folder/pw"
    echo "services: initdb failed" >&2
    sed 's/^/services: postgres: /' "$folder/initdb.log" >&2
    return 1
  fi
  rm -f "$folder/pw"
  # Unix socket in the cluster's folder only; pg_ctl -w waits for it, bounded.
  if ! $as "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t "$(_qev_service_timeout)" \
       -o "-k $folder -p $port -c listen_addresses=" start >"$folder/pg_ctl.log" 2>&1; then
    _qev_service_failed postgres "$folder/server.log"
    qev_postgres_stop
    return 1
  fi
  QEV_SERVICES_STARTED+=(postgres)
  _qev_services_save
  export QEV_PG_HOST=$folder QEV_PG_PORT=$port QEV_PG_USER=postgres QEV_PG_PASSWORD=$password QEV_PG_DATABASE=postgres
  if ! PGPASSWORD=$password _qev_wait_until "$(_qev_service_timeout)" "" \
       "$bin/psql" -h "$folder" -p "$port" -U postgres -d postgres -Atc 'select 1'; then
    _qev_service_failed postgres "$folder/server.log"
    return 1
  fi
  echo "services: postgres on $folder/.s.PGSQL.$port"
}

qev_postgres_stop() {
  local bin=${QEV_PG_BIN:-/usr/lib/postgresql/15/bin} folder=$QEV_SERVICES_DIR/postgres as=
  [[ -n $QEV_SERVICES_DIR && -d $folder/data ]] || return 0
  [[ $(id -u) == 0 ]] && as="runuser -u postgres --"
  $as "$bin/pg_ctl" -D "$folder/data" -m fast -w -t 30 stop >/dev/null 2>&1 \
    || $as "$bin/pg_ctl" -D "$folder/data" -m immediate -w -t 10 stop >/dev/null 2>&1 || true
  unset QEV_PG_HOST QEV_PG_PORT QEV_PG_USER QEV_PG_PASSWORD QEV_PG_DATABASE
}

# --- JACK (dummy driver) -----------------------------------------------------
# -t: how long the server waits for a late client before it goes on without
# it; JACK's default of half a second is short on a machine whose cores are all
# busy (the same as the tests' own servers, catalogs/base_audio/testing/jack_server.h).
# The server runs under a name of the service's own, and the service touches
# nothing of JACK's but what that name finds: its registry entry, the
# segments its process allocated, the semaphores and sockets named after it
# (scripts/jack_cleanup.py --server), freed once the server has ended. Other
# servers (the user's desktop server, whatever program runs it, other runs'
# servers) and the metadata database that every JACK client of the user
# shares (/dev/shm/jack_db-<uid>) are never touched.
QEV_JACK_PID=
QEV_JACK_NAME=
QEV_JACK_CLIENT_TIMEOUT_MS=5000
qev_jack_start() {
  local folder name
  command -v jackd >/dev/null && command -v jack_wait >/dev/null \
    || { echo "services: no jackd or jack_wait (package jackd2)" >&2; return 1; }
  _qev_service_folder jack || return 1
  name=qev_${BASHPID}_$RANDOM
  QEV_JACK_NAME=$name
  JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -t "$QEV_JACK_CLIENT_TIMEOUT_MS" -n "$name" -d dummy -r 48000 -p 256 \
    >"$folder/jackd.log" 2>&1 </dev/null &
  QEV_JACK_PID=$!
  _qev_service_up jack "$QEV_JACK_PID" "$folder/jackd.log" jack_lsp -s "$name" || return 1
  export JACK_DEFAULT_SERVER=$name QEV_JACK_LOGS=$folder
  echo "services: jack (dummy driver) as server $name"
}

# _qev_jack_cleanup <log> <server name>: frees what the server of that name
# left in /dev/shm once it is not running (scripts/jack_cleanup.py); what it
# did goes to the log.
QEV_JACK_CLEANUP=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/jack_cleanup.py
_qev_jack_cleanup() {
  command -v python3 >/dev/null || return 0
  python3 "$QEV_JACK_CLEANUP" --server "$2" 2>>"$1" || true
}

qev_jack_stop() {
  _qev_stop_pid "$QEV_JACK_PID"
  # A server that had to be killed leaves its entry, segments and files.
  [[ -n $QEV_JACK_NAME && -n $QEV_SERVICES_DIR ]] && _qev_jack_cleanup "$QEV_SERVICES_DIR/jack/jackd.log" "$QEV_JACK_NAME"
  QEV_JACK_PID=
  QEV_JACK_NAME=
  unset JACK_DEFAULT_SERVER QEV_JACK_LOGS
}

# --- message broker ----------------------------------------------------------
# Debian's broker package run by its JVM directly (the package's wrapper and
# init script do not start it as root here), with base, configuration and
# data in the service's folder: the configuration is the package's instance
# "main" with its OpenWire connector and an added STOMP connector on free
# loopback ports (several runs may share the machine). Ready once the STOMP
# port accepts a connection.
QEV_ACTIVEMQ_PID=
QEV_ACTIVEMQ_MAIN=${QEV_ACTIVEMQ_MAIN:-/etc/activemq/instances-available/main}
qev_activemq_start() {
  local folder openwire stomp
  command -v java >/dev/null && [[ -f /usr/share/activemq/bin/activemq.jar && -f $QEV_ACTIVEMQ_MAIN/activemq.xml ]] \
    || { echo "services: no message broker (packages activemq, default-jre-headless)" >&2; return 1; }
  _qev_service_folder activemq || return 1
  openwire=$(_qev_free_port) && stomp=$(_qev_free_port) || return 1
  while [[ $stomp == "$openwire" ]]; do stomp=$(_qev_free_port) || return 1; done
  mkdir -p "$folder/conf" "$folder/data" "$folder/tmp"
  cp "$QEV_ACTIVEMQ_MAIN"/* "$folder/conf/"
  sed -i -e "s#<transportConnector name=\"openwire\" uri=\"[^\"]*\"/>#<transportConnector name=\"openwire\" uri=\"tcp://127.0.0.1:$openwire\"/>\\
            <transportConnector name=\"stomp\" uri=\"stomp://127.0.0.1:$stomp\"/>#" "$folder/conf/activemq.xml"
  grep -q "stomp://127.0.0.1:$stomp" "$folder/conf/activemq.xml" \
    || { echo "services: $QEV_ACTIVEMQ_MAIN/activemq.xml has no OpenWire connector to extend" >&2; return 1; }
  _qev_activemq_launch "$folder" "$stomp" "$openwire" || return 1
  echo "services: activemq with STOMP on $QEV_BROKER_URI, OpenWire on $QEV_BROKER_OPENWIRE_URI"
}

# _qev_activemq_launch <folder> <stomp port> <openwire port>: runs the broker
# of the folder's configuration and waits until it accepts STOMP connections.
_qev_activemq_launch() {
  local folder=$1 stomp=$2 openwire=$3
  # The broker in the foreground (the launcher script would fork it away).
  java -Xms64M -Xmx256M -Djava.awt.headless=true -Djava.io.tmpdir="$folder/tmp" \
    --add-opens=java.base/java.lang=ALL-UNNAMED \
    -Dactivemq.home=/usr/share/activemq -Dactivemq.base="$folder" -Dactivemq.conf="$folder/conf" \
    -Dactivemq.data="$folder/data" -Dactivemq.classpath="$folder/conf" \
    -jar /usr/share/activemq/bin/activemq.jar start "xbean:file:$folder/conf/activemq.xml" \
    >"$folder/broker.log" 2>&1 </dev/null &
  QEV_ACTIVEMQ_PID=$!
  echo "$QEV_ACTIVEMQ_PID" >"$folder/broker.pid"
  # Ready within 30 s (it takes a few here), unless QEV_SERVICE_TIMEOUT says otherwise.
  QEV_SERVICE_TIMEOUT=${QEV_SERVICE_TIMEOUT:-30} \
    _qev_service_up activemq "$QEV_ACTIVEMQ_PID" "$folder/broker.log" bash -c "exec 3<>/dev/tcp/127.0.0.1/$stomp" || return 1
  export QEV_BROKER_URI=tcp://127.0.0.1:$stomp QEV_BROKER_OPENWIRE_URI=tcp://127.0.0.1:$openwire
}

# qev_activemq_relaunch <folder>: the broker of a folder that qev_activemq_start
# made, whose process was stopped, runs again on the same ports.
qev_activemq_relaunch() {
  local folder=$1 stomp openwire
  stomp=$(sed -n 's#.*stomp://127.0.0.1:\([0-9]*\).*#\1#p' "$folder/conf/activemq.xml")
  openwire=$(sed -n 's#.*"tcp://127.0.0.1:\([0-9]*\)".*#\1#p' "$folder/conf/activemq.xml")
  [[ -n $stomp && -n $openwire ]] || { echo "services: no broker configuration in $folder" >&2; return 1; }
  _qev_activemq_launch "$folder" "$stomp" "$openwire"
}

qev_activemq_stop() {
  _qev_stop_pid "$QEV_ACTIVEMQ_PID"
  QEV_ACTIVEMQ_PID=
  unset QEV_BROKER_URI QEV_BROKER_OPENWIRE_URI
}

# --- X server ----------------------------------------------------------------
QEV_XVFB_PID=
qev_xvfb_start() {
  local folder display=
  command -v Xvfb >/dev/null || { echo "services: no Xvfb (package xvfb)" >&2; return 1; }
  _qev_service_folder xvfb || return 1
  # -displayfd: the server picks a free display and writes it once it accepts clients.
  # -noreset: a server resets when its last client leaves, and refuses or drops
  # the clients that come while it does; the window backend's probe of the
  # display is such a last client, just before the program's own connection.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$folder/display" >"$folder/xvfb.log" 2>&1 </dev/null &
  QEV_XVFB_PID=$!
  _qev_service_up xvfb "$QEV_XVFB_PID" "$folder/xvfb.log" grep -q '[0-9]' "$folder/display" || return 1
  display=$(tr -dc '0-9' <"$folder/display")
  export DISPLAY=:$display
  echo "services: xvfb on $DISPLAY"
}

qev_xvfb_stop() {
  _qev_stop_pid "$QEV_XVFB_PID"
  QEV_XVFB_PID=
}

# Whether the process runs (a process that has ended but that its parent has
# not reaped yet, a zombie, does not).
_qev_running() {
  local stat
  [[ -n $1 ]] && kill -0 "$1" 2>/dev/null || return 1
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# Ends a server process: TERM, then KILL after ten seconds (the watchdog,
# stopping what a killed shell left, gives two). A server that has already
# ended is stopped too: its status (that of a crash, or "not a child of this
# shell") is no failure of the stop, which also runs under `set -e`.
QEV_SERVICE_STOP_TENTHS=100
_qev_stop_pid() {
  local pid=$1 i
  _qev_running "$pid" || { wait "$pid" 2>/dev/null || true; return 0; }
  kill -TERM "$pid" 2>/dev/null
  for ((i = 0; i < QEV_SERVICE_STOP_TENTHS; i++)); do
    _qev_running "$pid" || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# qev_services_start <name>...: starts each service once; fails at the first
# that does not come up.
qev_services_start() {
  local name
  for name in "$@"; do
    [[ " ${QEV_SERVICES_STARTED[*]} " == *" $name "* ]] && continue
    declare -F "qev_${name}_start" >/dev/null || { echo "services: unknown service $name" >&2; return 1; }
    "qev_${name}_start" || return 1
  done
}

# qev_services_keep_logs <folder>: copies the logs of the services started
# (*.log in each service's folder, as <folder>/<service>/...) and says where.
qev_services_keep_logs() {
  local to name from
  [[ -n $QEV_SERVICES_DIR && -d $QEV_SERVICES_DIR ]] || return 0
  mkdir -p "$1" && to=$(cd "$1" && pwd) || { echo "services: cannot make $1 for the logs" >&2; return 1; }
  for name in "${QEV_SERVICES_STARTED[@]}"; do
    from=$QEV_SERVICES_DIR/$name
    [[ -d $from ]] || continue
    (cd "$from" && find . -name '*.log' -type f -print0 | while IFS= read -r -d '' log; do
      mkdir -p "$to/$name/$(dirname "$log")" && cp "$log" "$to/$name/$log"
    done)
  done
  echo "services: the services' logs are kept in $to"
}

# qev_services_stop: stops what was started, the last first, and removes the
# folder (the watchdog then ends).
qev_services_stop() {
  local i
  for ((i = ${#QEV_SERVICES_STARTED[@]} - 1; i >= 0; i--)); do
    "qev_${QEV_SERVICES_STARTED[$i]}_stop" || true
  done
  QEV_SERVICES_STARTED=()
  if [[ -n $QEV_SERVICES_DIR ]]; then
    rm -rf "$QEV_SERVICES_DIR"
    QEV_SERVICES_DIR=
  fi
}

# qev_services_of_tests <build folder>: the services that the tests of a build
# need (their labels "service:<name>"), one per line.
qev_services_of_tests() {
  ctest --test-dir "$1" --print-labels 2>/dev/null | sed -n 's/^ *service:\([a-z0-9_,]*\) *$/\1/p' | tr ',' '\n' | sort -u
}
