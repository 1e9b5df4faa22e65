#!/bin/sh
# Runs inside a private session bus (dbus-run-session): starts gnome-keyring's
# secret service with a new login keyring in WORK, saves the settings of
# PROJECT with PASSWORD through the probe in one process and checks them in a
# second one. Exit status 77: the keyring could not be started here.
#   keyring_session.sh PROBE WORK PROJECT PASSWORD
set -u
probe=$1 work=$2 project=$3 password=$4

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_DATA_HOME XDG_CONFIG_HOME GNOME_KEYRING_CONTROL
mkdir -p "$HOME/.local/share/keyrings" "$XDG_RUNTIME_DIR" || exit 1
chmod 700 "$XDG_RUNTIME_DIR"

# An empty unlock password would leave no login collection to store into.
printf '%s' 'keyring test unlock' |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/daemon.log" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null' EXIT

has_service() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
tries=0
until has_service; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$daemon" 2>/dev/null; then
    echo "gnome-keyring's secret service did not start:"
    cat "$work/daemon.log"
    exit 77
  fi
  sleep 0.1
done

printf '%s' "$password" | "$probe" save "$project" || { echo "save failed"; exit 1; }
echo "lookup $("$probe" lookup "$project")"
printf '%s' "$password" | "$probe" check "$project" || { echo "check failed: $?"; exit 1; }
echo "checked"
