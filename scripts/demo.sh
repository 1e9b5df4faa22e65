#!/usr/bin/env bash
# Installs what is missing, builds the console host with the kernel library,
# the catalogs and the remote test client, and runs the example gallery
# (examples/README.md) headless: each patch is copied into build/demo-output/
# and run there by QevConsole. The examples that write files name them
# relative to the patch, so they appear beside the copy, and the first lines
# of each text file are printed; the others are served by QevConsole and the
# outputs that show what they computed are read through the remote test
# client. The kernel log of each run goes to <patch>.log there. With a
# display (or under xvfb-run) the scalar display, signal and window display examples then
# open their display windows for a few seconds each.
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
  QevBaseStrings_registration QevPCMAudioBuffer_registration QevGestureProcessingSynchronization_registration \
  QevMachineLearning_registration QevFiltering_registration QevGestureProcessing_registration \
  QevSystem_registration QevBaseAudio_registration QevBaseImaging_registration QevAudioAnalysis_registration \
  QevAuditory_registration QevConvolution_registration QevRGB-D_Common_registration \
  qev_make_video_reader_demo \
  qev_make_gesture_demo
console=$dir/bin/QevConsole

if (($#)) && [[ $1 == -- ]]; then
  shift
  exec "$console" "$root/examples/demo.qevx" "$@"
fi

out=$dir/demo-output
rm -rf "$out"
mkdir -p "$out"
failed=0

# run <patch> <seconds>: the patch once, without windows; prints what it wrote
# (and the first lines of a text file).
run() {
  local patch=$1 seconds=$2 before after file
  cp "$root/examples/$patch" "$out/"
  # A model, training, mask or sound file that the example ships goes beside it.
  [[ -f $root/examples/${patch%.qevx}.model ]] && cp "$root/examples/${patch%.qevx}.model" "$out/"
  [[ -f $root/examples/${patch%.qevx}_training.txt ]] && cp "$root/examples/${patch%.qevx}_training.txt" "$out/"
  [[ -f $root/examples/${patch%.qevx}.mask ]] && cp "$root/examples/${patch%.qevx}.mask" "$out/"
  [[ -f $root/examples/${patch%.qevx}.aiff ]] && cp "$root/examples/${patch%.qevx}.aiff" "$out/"
  [[ -f $root/examples/${patch%.qevx}_ir.wav ]] && cp "$root/examples/${patch%.qevx}_ir.wav" "$out/"
  before=$(ls "$out")
  # Any status but 0 is a failure: 250 says the patch did not run (a block's
  # Init, Check or Start failed), with the block and the reason in the log.
  local status=0
  "$console" "$out/$patch" --nowindow --disable-esc --num-repetitions 1 --max-execution-time "$seconds" \
    --console-log >"$out/${patch%.qevx}.log" 2>&1 || status=$?
  if ((status != 0)); then
    echo "$patch: FAILED, exit status $status (see $out/${patch%.qevx}.log)"
    failed=1
    return
  fi
  after=$(comm -13 <(echo "$before") <(ls "$out") | grep -v '\.log$' || true)
  if [[ -z $after ]]; then
    echo "$patch: FAILED, no file written (see $out/${patch%.qevx}.log)"
    failed=1
    return
  fi
  for file in $after; do
    if [[ $file == *.txt ]]; then
      echo "$patch: wrote $out/$file: $(head -c 160 "$out/$file" | tr '\n' ' ')"
    else
      echo "$patch: wrote $out/$file ($(stat -c %s "$out/$file") bytes)"
    fi
  done
}

# served <patch> <seconds> <label> <output> [<label> <output>...]: the patch
# served by QevConsole, started through the remote test client, and the
# outputs read <seconds> after the start.
served() {
  local patch=$1 seconds=$2 port server text= commands=()
  shift 2
  while (($#)); do
    commands+=(output "$1" "$2")
    shift 2
  done
  cp "$root/examples/$patch" "$out/"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$console" --rcf-server --nowindow --console-log --server-port "$port" --server-path "$out" \
    >"$out/${patch%.qevx}.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    if text=$("$dir/bin/qev_remote_client" --port "$port" connect "$patch" start \
        watch "${commands[1]}" "${commands[2]}" "$seconds" "${commands[@]}" stop 2>/dev/null); then
      break
    fi
    text=
    sleep 0.1
  done
  kill -TERM "$server"
  local status=0
  wait "$server" || status=$?
  local values= line
  while IFS= read -r line; do
    values+=${values:+; }$line
  done < <(grep -E '^[^ ]+\.[^ ]+ = ' <<<"$text" | grep -v ' at [0-9]* us$' | tail -n $((${#commands[@]} / 3)))
  if [[ -n $values ]] && ((status == 0)); then
    echo "$patch: read through qev_remote_client: $values"
  else
    echo "$patch: FAILED, exit status $status (see $out/${patch%.qevx}.log)"
    failed=1
  fi
}

echo "Example gallery, outputs in $out:"
# The movies of the video reader and gesture examples, made by the ffmpeg
# command beside the patch by the programs that write the examples.
"$dir/bin/qev_make_video_reader_demo" "$dir/bin/QevKernel4.so" "$out/video_reader_demo.qevx" ||
  { echo "video_reader_demo.qevx: FAILED to make its movie"; failed=1; }
"$dir/bin/qev_make_gesture_demo" "$dir/bin/QevKernel4.so" "$out/gesture_demo.qevx" ||
  { echo "gesture_demo.qevx: FAILED to make its movie"; failed=1; }
served demo.qevx 1 offset out
served base_demo.qevx 0.5 latch Output count Output steps output dice RandomOutput
for patch in math_demo.qevx math_signal_demo.qevx points_distance_demo.qevx midi_demo.qevx \
    image_histogram_demo.qevx audio_demo.qevx pcm_demo.qevx recurrence_plot_demo.qevx cpr_demo.qevx \
    svm_demo.qevx svm_predict_demo.qevx background_subtraction_demo.qevx motion_history_demo.qevx \
    entropy_demo.qevx kohonen_demo.qevx formula_demo.qevx base_audio_demo.qevx system_timer_demo.qevx \
    classifier_tools_demo.qevx standardize_demo.qevx blobs_demo.qevx imaging_demo.qevx video_reader_demo.qevx \
    kalman_demo.qevx gesture_kinematics_demo.qevx aiff_demo.qevx channels_demo.qevx net_demo.qevx \
    kde_background_demo.qevx measure_demo.qevx media_reader_demo.qevx blob_shape_demo.qevx \
    histogram_blocks_demo.qevx rainbow_demo.qevx drawing_demo.qevx geometry_demo.qevx \
    composition_demo.qevx filters_demo.qevx smoothness_demo.qevx silhouette_demo.qevx video_server_demo.qevx \
    motion_duration_demo.qevx gesture_demo.qevx audio_analysis_demo.qevx auditory_demo.qevx \
    convolution_demo.qevx; do
  run "$patch" 1
done
served image_blocks_demo.qevx 0.5 describe out_sing_info
served display_demo.qevx 0.5 count Output dice RandomOutput
served image_demo.qevx 0.5 frame width
# The contour example: the cross's armpits and its arms' and upright's ends.
served contour_demo.qevx 0.5 minima output maxima output
# The strings example: its final text.
served strings_demo.qevx 0.5 join output
# The waveform and time graph example: the two numbers it plots.
served window_displays_demo.qevx 0.5 dice RandomOutput coin RandomOutput
# The UDP example: the counts received, joined.
served udp_demo.qevx 0.5 join output_string
# The hit regions example: the regions hit and their occupation values.
served hit_regions_demo.qevx 0.5 hits output occupations output_string
# The region potentials example: the potential of each of the three regions.
served region_potentials_demo.qevx 0.5 values output
# The RGB-D common example: the Xsens vector's 3D skeleton.
served rgbd_common_demo.qevx 0.5 joints output
# The skeleton manipulator example: the Animazoo skeleton turned and projected.
served skeleton_manipulator_demo.qevx 0.5 projected output

# The display blocks' windows, where a display is there.
if [[ -n ${DISPLAY:-} ]]; then
  for patch in display_demo.qevx math_signal_demo.qevx window_displays_demo.qevx audio_analysis_demo.qevx; do
    echo "$patch: its display window for 5 seconds"
    "$console" "$out/$patch" --disable-esc --num-repetitions 1 --max-execution-time 5 \
      >"$out/${patch%.qevx}_window.log" 2>&1 || { echo "$patch: FAILED, exit status $?"; failed=1; }
  done
else
  echo "No display: no windows opened (xvfb-run -a scripts/demo.sh opens them on a virtual screen)"
fi
exit "$failed"
