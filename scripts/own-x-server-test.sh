#!/usr/bin/env bash
# Runs scripts/own-x-server.sh as the screen tests do, many at once: each
# command reaches a server of its own (an X connection set up on its DISPLAY),
# no two share a display, the command's status passes through and the server
# is gone once it has ended; a server that does not start fails the run with
# the reason.
source "$(dirname "$0")/shell-test.sh" own-x-server

# The command under the server: an X connection set up without authorisation
# data (the server's first reply byte is 1 on success), closed, and at once
# three more, as a program that probes the display before it connects does
# (each the server's only client); then its display number, then the status
# asked for.
cat > "$work/client" <<'END'
#!/usr/bin/env bash
python3 - "${DISPLAY#:}" <<'PY' || exit 99
import socket, struct, sys
for attempt in range(4):
    s = socket.socket(socket.AF_UNIX)
    s.connect("/tmp/.X11-unix/X" + sys.argv[1])
    s.sendall(struct.pack("<cxHHHH2x", b"l", 11, 0, 0, 0))
    if s.recv(1) != b"\x01":
        sys.exit(1)
    s.close()
PY
echo "${DISPLAY#:}"
exit "$1"
END
chmod +x "$work/client"

count=24
for ((i = 0; i < count; i++)); do
  "$here/own-x-server.sh" "$work/client" $((i % 3)) >"$work/out.$i" 2>"$work/err.$i" &
  pids[i]=$!
done
for ((i = 0; i < count; i++)); do
  wait "${pids[i]}"
  status=$?
  ((status == i % 3)) || fail "run $i: status $status (expected $((i % 3))): $(cat "$work/err.$i")"
done
displays=$(cat "$work"/out.* | sort -n)
[[ $(wc -w <<<"$displays") == "$count" ]] || fail "$(wc -w <<<"$displays") of $count runs told a display"
[[ $(sort -u <<<"$displays" | wc -w) == "$count" ]] || fail "displays shared: $(tr '\n' ' ' <<<"$displays")"
for display in $displays; do
  [[ -e /tmp/.X$display-lock ]] && fail "the server of :$display is still up"
done

# A server that cannot start: status 1 and the reason, the command not run.
mkdir "$work/bin"
printf '#!/bin/sh\necho "no screen here" >&2\nexit 1\n' >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
PATH=$work/bin:$PATH "$here/own-x-server.sh" "$work/client" 0 >"$work/out" 2>"$work/err"
status=$?
((status == 1)) || fail "a server that cannot start: status $status (expected 1)"
grep -q "xvfb did not start" "$work/err" && grep -q "no screen here" "$work/err" ||
  fail "a server that cannot start: no reason told: $(cat "$work/err")"
[[ -s $work/out ]] && fail "a server that cannot start: the command ran"

# No command: a usage error, no server started.
"$here/own-x-server.sh" 2>"$work/err"
status=$?
((status == 2)) && grep -q usage "$work/err" || fail "no command: status $status (expected 2 and the usage)"

end_of_test
