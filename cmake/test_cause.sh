#!/usr/bin/env bash
# Runs a test program (the command line given) and passes its output and exit
# status through. When it fails for a reason that lies in the machine rather
# than in the code (a thread or process refused for want of resources, the
# leak checker unable to stop the process's threads), a last line names that
# cause, with the machine's load and free memory, so that such a failure is
# not read as a fault of the code under test; the test fails all the same. A
# leak report that shows none of the tree's own frames says how to see them.
# A case that runs into its time-out shows its stacks first (below). A test
# program's listing of its cases (--gtest_list_tests) runs untouched.
for arg in "$@"; do
  [[ $arg == --gtest_list_tests ]] && exec "$@"
done
log=$(mktemp "${TMPDIR:-/tmp}/qev_test_output.XXXXXX") || exec "$@"
pipe=$log.pipe
mkfifo "$pipe" || exec "$@"
trap 'rm -f "$log" "$pipe"' EXIT
tee "$log" <"$pipe" &
teed=$!
"$@" >"$pipe" 2>&1 &
program=$!

# A case still running ten seconds before CTest's time-out for it
# (QEV_TEST_TIMEOUT, its seconds, set by qev_add_test) has the stacks of its
# threads and of the processes it started written to its output, so that a
# case that hangs shows where. Needs gdb; the case is stopped only for the
# time of the look.
watch=
if [[ ${QEV_TEST_TIMEOUT:-} =~ ^[0-9]+$ ]] && ((QEV_TEST_TIMEOUT > 20)) && command -v gdb >/dev/null; then
  (
    sleep $((QEV_TEST_TIMEOUT - 10)) </dev/null >/dev/null 2>&1 &
    wait $!
    kill -0 "$program" 2>/dev/null || exit 0
    tree=("$program")
    for ((i = 0; i < ${#tree[@]}; i++)); do
      mapfile -t -O "${#tree[@]}" tree < <(pgrep -P "${tree[i]}")
    done
    echo "test_cause: still running $((QEV_TEST_TIMEOUT - 10)) s in, 10 s before its time-out: the stacks of its threads and of the processes it started" >&2
    "$(dirname "${BASH_SOURCE[0]}")/process_stacks.sh" "${tree[@]}" | sed 's/^process /test_cause: process /' >&2
  ) &
  watch=$!
fi
wait "$program"
status=$?
wait "$teed"
if [[ -n $watch ]]; then
  # Its sleep first, then itself: none of them is left holding the output.
  pkill -P "$watch" 2>/dev/null
  kill "$watch" 2>/dev/null
  wait "$watch" 2>/dev/null
fi
((status == 0)) && exit 0

cause=
if grep -qE 'LeakSanitizer has encountered a fatal error|Tracer caught signal|StopTheWorld' "$log"; then
  cause="the leak checker could not stop the process's threads to scan them (the machine was too busy, or out of memory or threads); the leak check did not run"
elif grep -qiE 'Resource temporarily unavailable|pthread_create.*(failed|EAGAIN)|fork.*(failed|EAGAIN)|ReserveShadowMemoryRange failed|out of memory|ERROR: Failed to mmap' "$log"; then
  cause="a thread, process or memory map was refused for want of resources (EAGAIN or ENOMEM: limits of threads or memory reached while the machine was busy)"
fi
if [[ -n $cause ]]; then
  load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)
  available=$(awk '/^MemAvailable:/ {printf "%d MiB", $2 / 1024}' /proc/meminfo 2>/dev/null)
  threads=$(ulimit -u 2>/dev/null)
  echo "test_cause: FAILED UNDER LOAD: $cause. Load average $load, memory available $available, thread limit $threads; run the test alone to check it." >&2
fi
# A leak report none of whose stacks reaches a frame of this tree's code (the
# fast unwinder stops at the first library built without frame pointers, such
# as Qt's) is told so, with the way to see the whole stacks.
if grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$log" &&
  ! awk '/^(Direct|Indirect) leak of/ { stack = 1; next }
         stack && /^ *#[0-9]+ / {
           if ($0 !~ /\((\/usr)?\/lib\// && $0 !~ /libsanitizer|asan_|lsan_|\/sysdeps\//) ours = 1
           next
         }
         { stack = 0 }
         END { exit ours ? 0 : 1 }' "$log"; then
  echo "test_cause: the leak report names no frame of this tree's code, only system libraries (the fast unwinder stops in them); run the test with LSAN_OPTIONS=fast_unwind_on_malloc=0 added to see where the memory was allocated." >&2
fi
exit "$status"
