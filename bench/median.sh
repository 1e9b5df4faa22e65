# Sourced by the start-up benchmarks: `median` reads samples in microseconds
# (separated by spaces or lines) and prints their median in milliseconds.
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {printf "%.1f", (NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2) / 1000}'; }
