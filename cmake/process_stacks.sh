#!/usr/bin/env bash
# process_stacks.sh PID...: writes the stacks of every thread of each process
# to the standard output, a "process <pid>: <command line>" line before each.
# gdb attaches to a process only for the time of the look (20 s at most);
# without gdb nothing is written.
command -v gdb >/dev/null || exit 0
for pid in "$@"; do
  echo "process $pid: $(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null | cut -c1-200)"
  timeout 20 gdb -q -batch -p "$pid" -ex 'thread apply all bt' 2>&1 | grep -E '^Thread |^#[0-9]+ '
done
