#!/usr/bin/env bash
# Runs the command line given on an X server of its own, started for it and
# ended with it (also when it fails): the test programs that draw on a screen
# run once more under it. The server picks a free display itself and says
# which once it accepts clients (services.sh's Xvfb), so that many programs
# started at once never take the same display number, as guessing one from
# the lock files in /tmp does. The command's exit status is passed through;
# when the server does not come up, the status is 1 and the reason is told;
# without a command, 2 and the usage.
(($# > 0)) || { echo "usage: own-x-server.sh <command> [arguments...]" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
trap qev_services_stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
qev_xvfb_start >/dev/null || exit 1
"$@"
