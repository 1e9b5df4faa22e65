#!/bin/sh
# Runs an SQL script on a MariaDB server of its own: a data folder in the
# given temporary folder, a local socket, no network. The script's results go
# to standard output. Exit code 77 when no MariaDB server is installed.
#
#   mariadb_run.sh <temporary folder> <sql script>
set -eu
folder=$(cd "$1" && pwd)
script=$2
server=$(command -v mariadbd || true)
if [ -z "$server" ] && [ -x /usr/sbin/mariadbd ]; then server=/usr/sbin/mariadbd; fi
if [ -z "$server" ] || ! command -v mariadb >/dev/null 2>&1 || ! command -v mariadb-install-db >/dev/null 2>&1; then
    echo "no MariaDB server installed" >&2
    exit 77
fi
data=$folder/data
socket=$folder/mariadb.sock
user=$(id -un)
mariadb-install-db --no-defaults --datadir="$data" --user="$user" --auth-root-authentication-method=normal \
    --skip-test-db >"$folder/install.log" 2>&1
"$server" --no-defaults --datadir="$data" --socket="$socket" --skip-networking --user="$user" \
    --pid-file="$folder/mariadb.pid" --log-error="$folder/server.log" &
pid=$!
stop() {
    mariadb-admin --no-defaults --socket="$socket" -uroot shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
trap stop EXIT
tries=0
until mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
        echo "the MariaDB server did not start" >&2
        cat "$folder/server.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done
mariadb --no-defaults --socket="$socket" -uroot --batch --skip-column-names <"$script"
