#!/usr/bin/env bash
# A service's stop under `set -e`, as scripts/broker.sh and test.sh run it,
# succeeds whatever state its server is in: running, ended and reaped, ended
# as a child not yet waited for (its status that of a crash), ended as a
# process of another shell, or never started; and `broker.sh stop` removes the
# folder of a broker that has already gone (`broker.sh down`, or a crash).
source "$(dirname "$0")/shell-test.sh" services

# Each state of the server: a command that leaves the pid to stop in `pid`.
declare -A states=(
  [running]='sleep 30 & pid=$!'
  [running, ignoring TERM]='(trap "" TERM; exec sleep 30) & pid=$!; QEV_SERVICE_STOP_TENTHS=3'
  [ended, not waited for, crashed]='sh -c "kill -SEGV \$\$" & pid=$!; sleep 0.3'
  [ended, not waited for, failed]='sh -c "exit 3" & pid=$!; sleep 0.3'
  [ended and waited for]='sh -c "exit 3" & pid=$!; wait $pid || true'
  [ended, of another shell]='pid=$(sh -c "sleep 0 & echo \$!"); sleep 0.3'
  [never started]='pid='
)
for state in "${!states[@]}"; do
  bash -c "set -euo pipefail; source '$here/services.sh'; ${states[$state]}
           _qev_stop_pid \"\$pid\"
           [[ -z \$pid ]] || ! _qev_running \"\$pid\" || { echo 'still running'; exit 1; }
           echo stopped" >"$work/out" 2>&1
  status=$?
  ((status == 0)) && [[ $(tail -1 "$work/out") == stopped ]] ||
    fail "a server $state: the stop's status $status: $(tr '\n' ' ' <"$work/out")"
done

# The folder of a broker that has gone, as `down` leaves it: removed.
mkdir -p "$work/broker/activemq"
sh -c 'echo $$' >"$work/broker/activemq/broker.pid"
"$here/broker.sh" stop "$work/broker" >"$work/out" 2>&1
status=$?
((status == 0)) || fail "broker.sh stop of a broker that has gone: status $status: $(cat "$work/out")"
[[ -e $work/broker ]] && fail "broker.sh stop of a broker that has gone: its folder is left"

end_of_test
