#!/usr/bin/env bash
# Installs what is missing, builds the console host with the kernel library,
# the catalogs and the remote test client, and runs the example gallery
# (examples/README.md) headless: each patch is copied into build/demo-output/
# and run there by QevConsole, so the files it names (relative to the patch)
# appear beside the copy; the kernel log of each run goes to <patch>.log
# there. The strings example is served by QevConsole and its final text read
# through the remote test client. With a display (or under xvfb-run) the
# scalar display and signal examples then open their display windows for a
# few seconds each.
#   scripts/demo.sh                 the gallery as above
#   scripts/demo.sh -- <options>    examples/demo.qevx alone, with these QevConsole options
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

dir=$root/build
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEV_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target QevConsole QevKernel4 QevWindowQt qev_remote_client \
  QevPatchStorageQevx_registration QevBaseDatatypes_registration QevBase_registration QevBaseMath_registration \
  QevBaseStrings_registration
console=$dir/bin/QevConsole

if (($#)) && [[ $1 == -- ]]; then
  shift
  exec "$console" "$root/examples/demo.qevx" "$@"
fi

out=$dir/demo-output
rm -rf "$out"
mkdir -p "$out"
failed=0

# run <patch> <seconds>: the patch once, without windows; prints what it wrote.
run() {
  local patch=$1 seconds=$2 before after
  cp "$root/examples/$patch" "$out/"
  before=$(ls "$out")
  if ! "$console" "$out/$patch" --nowindow --disable-esc --num-repetitions 1 --max-execution-time "$seconds" \
      --console-log >"$out/${patch%.qevx}.log" 2>&1; then
    echo "$patch: FAILED (see $out/${patch%.qevx}.log)"
    failed=1
    return
  fi
  after=$(comm -13 <(echo "$before") <(ls "$out") | grep -v '\.log$' || true)
  if [[ -n $after ]]; then
    echo "$patch: wrote $(echo "$after" | sed "s|^|$out/|" | paste -sd' ')"
  else
    echo "$patch: ran, no file of its own (kernel log: $out/${patch%.qevx}.log)"
  fi
}

echo "Example gallery, outputs in $out:"
for patch in demo.qevx base_demo.qevx math_demo.qevx math_signal_demo.qevx points_distance_demo.qevx midi_demo.qevx \
    image_blocks_demo.qevx image_histogram_demo.qevx audio_demo.qevx display_demo.qevx image_demo.qevx; do
  run "$patch" 1
done

# The strings example through the remote-control server and its test client.
cp "$root/examples/strings_demo.qevx" "$out/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$console" --rcf-server --nowindow --console-log --server-port "$port" --server-path "$out" \
  >"$out/strings_demo.log" 2>&1 &
server=$!
text=
for _ in $(seq 100); do
  if text=$("$dir/bin/qev_remote_client" --port "$port" connect strings_demo.qevx start watch join output 0.5 \
      output join output stop 2>/dev/null); then
    break
  fi
  text=
  sleep 0.1
done
kill -TERM "$server"
wait "$server" || true
if [[ $text == *'join.output = '* ]]; then
  echo "strings_demo.qevx: read through qev_remote_client: $(grep 'join.output' <<<"$text")"
else
  echo "strings_demo.qevx: FAILED (see $out/strings_demo.log)"
  failed=1
fi

# The scalar displays' windows, where a display is there.
if [[ -n ${DISPLAY:-} ]]; then
  for patch in display_demo.qevx math_signal_demo.qevx; do
    echo "$patch: its scalar display window for 5 seconds"
    "$console" "$out/$patch" --disable-esc --num-repetitions 1 --max-execution-time 5 \
      >"$out/${patch%.qevx}_window.log" 2>&1 || { echo "$patch: FAILED"; failed=1; }
  done
else
  echo "No display: no windows opened (xvfb-run -a scripts/demo.sh opens them on a virtual screen)"
fi
exit "$failed"
