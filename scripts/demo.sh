#!/usr/bin/env bash
# The whole example gallery (examples/README.md), headless: installs what is
# missing, builds what the examples need (the target qev_demo), starts the
# services they use (scripts/services.sh: JACK's dummy driver for the audio
# devices, the message broker), and runs each example once in QevConsole in
# a folder of its own in the run's output folder, as the gallery test does:
# with the simulated device it needs switched on (QEV_<FAMILY>_SIMULATED=1),
# a free port in place of the one it stores, the files it ships beside it.
# The output folder is the demo's own: a new folder of build/demo-output/
# for each run, or the one QEV_DEMO_OUTPUT names, which must be new or empty
# (any other is refused, and nothing in it touched; a demo that another
# demo writes into is refused too); the script removes nothing it did not
# write.
# For each example one line says what it computed: the first numbers of each
# text file it wrote, the tone of each wave file (sox), the size of the other
# files, or the outputs of a served example read through the remote test
# client. The kernel log of each run is <name>.log in its folder.
#
# An example fails when QevConsole ends with a status other than 0, when its
# kernel log has an entry of an error or failure that the example does not
# expect, when it computed nothing, or when a step of the script's own for
# it failed (a folder it could not make, a file it could not copy); the
# script then ends with status 1, after running the others. What an example
# starts (a stream sender, the simulated microDig, a served console) ends
# with it. Interrupted or terminated at any moment (the installation, the
# build, the examples, the services' start or stop), the script ends
# everything it started and ends with status 130 ("The run's life" below).
#
#   scripts/demo.sh                      install, build, run the 90 examples
#   scripts/demo.sh <name>...            those examples alone (e.g. midi_demo)
#   scripts/demo.sh -- <options>         examples/demo.qevx alone, in the
#                                        foreground, with these QevConsole options
# Environment: QEV_DEMO_JOBS examples at once (default: a third of the cores,
# at least 2); QEV_DEMO_BUILD=0 skips the installation and the build (the
# build folder must hold them); QEV_DEMO_EXAMPLES a folder of patches to run
# in place of examples/ (the script's test runs a broken copy);
# QEV_DEMO_OUTPUT the output folder (new or empty); QEV_DEMO_BUILD_DIR the
# build folder (build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QEV_DEMO_BUILD_DIR:-$root/build}
examples=${QEV_DEMO_EXAMPLES:-$root/examples}
console=$dir/bin/QevConsole
client=$dir/bin/qev_remote_client
kernel=$dir/bin/QevKernel4.so

# ---- The run's life ---------------------------------------------------------
# The script as started (the run's supervisor) sets its one trap before it
# starts anything, installs what is missing, then runs the rest of the demo
# (this script again, with _QEV_DEMO_STATE set: the build, the services, the
# examples and everything they start) as one process group of its own. INT,
# TERM or HUP to the supervisor (a Ctrl+C, a kill) sends TERM to that group,
# whose stop ends the examples and stops the services, the JACK server (which
# runs in a session of its own) and the broker included, and it is waited
# for; a second signal kills the group at once, and the services' watchdog
# (scripts/services.sh) then stops what the group started outside it. A
# watchdog of the supervisor's, in a session of its own, does the same when
# the supervisor itself is killed (SIGKILL included). The run's state (the
# group, the services' folder, the examples' lines) is a temporary folder of
# the supervisor's, removed at its end.

# members <group> [<pid>...]: the processes of the group that run (zombies
# apart), but the shell's own and those given; read from /proc, so that
# listing them starts no process of the group.
members() {
  local group=$1 f line rest pid st pg _ skip
  shift
  for f in /proc/[0-9]*/stat; do
    { read -r line <"$f"; } 2>/dev/null || continue
    pid=${line%% *}
    rest=${line##*) }
    read -r st _ pg _ <<<"$rest"
    [[ $pg == "$group" && $st != Z && $pid != "$BASHPID" && $pid != "$$" ]] || continue
    for skip in "$@"; do [[ $pid == "$skip" ]] && continue 2; done
    echo "$pid"
  done
}

# tree <signal> <pid>: the signal to the process and to every process below it.
tree() {
  local child
  for child in $(ps -o pid= --ppid "$2" 2>/dev/null); do tree "$1" "$child"; done
  kill "-$1" "$2" 2>/dev/null || true
}

# end_group <group> <seconds> [<pid>...]: TERM to the group's processes (but
# those given), KILL to those still running after the seconds.
end_group() {
  local group=$1 tenths=$(($2 * 10)) left
  shift 2
  mapfile -t left < <(members "$group" "$@")
  ((${#left[@]})) || return 0
  kill -TERM "${left[@]}" 2>/dev/null || true
  while ((tenths-- > 0)); do
    mapfile -t left < <(members "$group" "$@")
    ((${#left[@]})) || return 0
    sleep 0.1
  done
  kill -KILL "${left[@]}" 2>/dev/null || true
}

# The supervisor's watchdog: once the supervisor has gone without ending the
# run (it was killed), the run's group is stopped as a signal stops it.
watchdog() {
  local supervisor=$1 state=$2 group install
  trap '' INT TERM HUP
  while [[ -d $state ]] && kill -0 "$supervisor" 2>/dev/null; do sleep 0.5; done
  [[ -d $state && ! -e $state/ended ]] || exit 0
  install=$(cat "$state/install" 2>/dev/null || true)
  [[ -n $install ]] && tree TERM "$install"
  group=$(cat "$state/group" 2>/dev/null || true)
  if [[ -n $group ]]; then
    kill -TERM -- "-$group" 2>/dev/null || true
    end_group "$group" 15
  fi
  services_gone "$state" 15
  rm -rf -- "${state:?}"
}

# services_gone <state> <seconds>: waits until the run's services' folder
# is gone (the services stopped), at most the seconds.
services_gone() {
  local folder tenths=$(($2 * 10))
  folder=$(cat "$1/services" 2>/dev/null || true)
  [[ -n $folder ]] || return 0
  while [[ -d $folder ]] && ((tenths-- > 0)); do sleep 0.1; done
}

supervise() {
  local state= group= install= stopping=0 status=0
  stop() {
    if ((stopping)); then
      # (The group's end by KILL is no news to the one who asked for it.)
      exec 2>/dev/null
      [[ -n $install ]] && tree KILL "$install"
      [[ -n $group ]] && { kill -KILL -- "-$group" 2>/dev/null || true; }
    else
      stopping=1
      [[ -n $install ]] && tree TERM "$install"
      [[ -n $group ]] && { kill -TERM -- "-$group" 2>/dev/null || true; }
    fi
    return 0
  }
  ended() {
    local code=$?
    ((stopping)) && code=130
    [[ -n $state ]] || exit "$code"
    : >"$state/ended"
    if [[ -n $group ]]; then
      # What is left of the group once its shell has gone (killed).
      local tenths=150
      while [[ -n $(members "$group") ]] && ((tenths-- > 0)); do sleep 0.1; done
      kill -KILL -- "-$group" 2>/dev/null || true
    fi
    services_gone "$state" 15
    rm -rf -- "${state:?}"
    exit "$code"
  }
  trap stop INT TERM HUP
  trap ended EXIT
  # A folder the user names is written only when it is new or empty: what it
  # holds is never the demo's to replace.
  if [[ -n ${QEV_DEMO_OUTPUT:-} ]]; then
    local out=$QEV_DEMO_OUTPUT
    if [[ -e $out || -L $out ]] && { [[ ! -d $out ]] || [[ ! -r $out ]] || [[ -n $(ls -A "$out") ]]; }; then
      echo "demo: the output folder $out (QEV_DEMO_OUTPUT) is not a new or empty folder: the demo writes only into a" \
        "folder of its own; nothing in it was changed" >&2
      exit 2
    fi
  fi
  state=$(mktemp -d "${TMPDIR:-/tmp}/qev_demo.XXXXXX")
  setsid -f bash -c 'source "$1" && watchdog "$2" "$3"' qev_demo_watchdog "$0" "$$" "$state" \
    </dev/null >/dev/null 2>&1 || true
  if [[ ${QEV_DEMO_BUILD:-1} != 0 ]]; then
    # In the foreground's process group: a password it asks for is asked on the terminal.
    "$root/scripts/install-deps.sh" &
    install=$!
    echo "$install" >"$state/install"
    wait "$install" || status=$?
    ((stopping)) && exit 130
    ((status == 0)) || exit "$status"
    install=
  fi
  set -m
  _QEV_DEMO_STATE=$state _QEV_DEMO_ELAPSED=$SECONDS bash "$0" "$@" </dev/null &
  group=$!
  set +m
  echo "$group" >"$state/group"
  # Waited for until it ends; a signal's trap interrupts the wait.
  while :; do
    status=0
    # (Its end by a signal goes unsaid: the stop has said what it is.)
    wait "$group" 2>/dev/null || status=$?
    kill -0 "$group" 2>/dev/null || break
  done
  if ((status == 0)) && (($#)) && [[ $1 == -- ]] && ! ((stopping)); then
    # examples/demo.qevx in the foreground, built by the group.
    shift
    trap - EXIT INT TERM HUP
    : >"$state/ended"
    rm -rf -- "${state:?}"
    exec "$console" "$examples/demo.qevx" "$@"
  fi
  exit "$status"
}

# Sourced by the watchdog for its functions alone.
[[ ${BASH_SOURCE[0]} == "$0" ]] || return 0
if [[ -z ${_QEV_DEMO_STATE:-} ]]; then
  supervise "$@"
fi

# ---- The run's group --------------------------------------------------------
state=$_QEV_DEMO_STATE
SECONDS=${_QEV_DEMO_ELAPSED:-0}
unset _QEV_DEMO_STATE _QEV_DEMO_ELAPSED
stopping=0
# A signal: TERM to the whole group (the group's shell ignores its own), then
# the end below, which waits for what it started.
stop_group() {
  trap '' INT TERM HUP
  stopping=1
  kill -TERM 0 2>/dev/null || true
  exit 130
}
# The end, whatever brought it: the examples and the build end (KILL after
# 10 s), then the services stop, then whatever else of the group still runs.
end_of_group() {
  local code=$?
  trap '' INT TERM HUP
  end_group $$ 10 ${QEV_ACTIVEMQ_PID:-} ${QEV_XVFB_PID:-}
  declare -F qev_services_stop >/dev/null && qev_services_stop
  end_group $$ 5
  exit "$code"
}
trap stop_group INT TERM HUP
trap end_of_group EXIT

# The gallery, one example a line:
#   <name> <seconds of the run> <how> <needs>
# seconds: the console's run time. The run lasts it from the start pass that
# follows Init and Check, and Init and Check together get as long again (an
# Init still busy then fails the example), so it leaves room for the Init:
# at least 1 s where Init loads a library (OpenGL, the JACK client, a
# plug-in, a sensor's, the broker's connection) or plans FFTs, which on a
# fresh start of a loaded machine takes a few tenths of a second.
# how: "file" (run; what it wrote beside itself shows what it computed) or
# "served" (served by QevConsole, started through the remote test client,
# its outputs read <seconds> after the start: the reads are below).
# needs, comma-separated ("-" for none):
#   sim:<SWITCH>   the simulated device: <SWITCH>=1 in the console's environment
#   env:<VAR>=<v>  another variable of the console's environment
#   written        the example's program writes it with the media it reads
#   after:<name>   that example runs first in the same folder (its file is read)
#   port:<stored>  a free port in place of the stored one
#   broker         the message broker's STOMP port in place of 61613
#   jack           on the JACK service (the dummy driver)
#   asioloop       the ASIO device's playback ports looped to its capture ports
#   sender         ffmpeg streams a live test pattern to its UDP port
#   microdig       the simulated microDig placed as COM3
#   device:<catalog>/<class>/<physical>=<name>
#                  the device map of the console's kernel folder names that
#                  device so (the console then runs on a kernel folder of the
#                  example's own, the build's kernel and catalogs linked in)
#   allow:<regex>  a log entry that the example expects (a missing stream, a
#                  setting the simulated device lacks)
gallery() {
  cat <<'EOF'
demo                        1    served -
base_demo                   0.5  served -
math_demo                   0.2  file   -
math_signal_demo            0.2  file   -
points_distance_demo        0.2  file   -
recurrence_plot_demo        0.2  file   -
cpr_demo                    0.2  file   -
entropy_demo                0.2  file   -
midi_demo                   0.2  file   -
image_blocks_demo           0.5  served -
image_histogram_demo        0.2  file   -
audio_demo                  0.2  file   -
pcm_demo                    0.2  file   -
display_demo                0.5  served -
image_demo                  0.5  served -
strings_demo                0.5  served -
svm_demo                    0.2  file   -
svm_predict_demo            0.2  file   -
background_subtraction_demo 1    file   -
kde_background_demo         1    file   -
motion_history_demo         0.2  file   -
kohonen_demo                1    file   -
formula_demo                0.2  file   -
base_audio_demo             0.2  file   -
broker_demo                 1    file   broker
net_demo                    0.5  file   port:41133
icubex_demo                 4    file   microdig
system_timer_demo           1    file   -
classifier_tools_demo       1    file   -
standardize_demo            0.2  file   -
blobs_demo                  0.2  file   -
imaging_demo                0.2  file   -
video_reader_demo           5    file   written
kalman_demo                 1    file   -
gesture_kinematics_demo     1    file   -
aiff_demo                   0.2  file   -
channels_demo               0.2  file   -
measure_demo                0.2  file   -
media_reader_demo           0.2  file   after:audio_demo
blob_shape_demo             0.2  file   -
histogram_blocks_demo       0.2  file   -
rainbow_demo                0.2  file   -
drawing_demo                0.2  file   -
geometry_demo               0.2  file   -
composition_demo            0.2  file   -
filters_demo                0.2  file   -
smoothness_demo             0.2  file   -
silhouette_demo             0.2  file   -
contour_demo                0.5  served -
udp_demo                    0.5  served port:41177
hit_regions_demo            0.5  served -
region_potentials_demo      0.5  served -
video_server_demo           1    file   port:41181
motion_duration_demo        0.2  file   -
window_displays_demo        0.5  served -
graphs_demo                 5    file   -
gesture_demo                3    file   written
audio_analysis_demo         2    file   -
auditory_demo               0.2  file   -
convolution_demo            1    file   -
sinusoidal_demo             3.6  file   -
opencv_demo                 0.2  file   -
freeframe_demo              1    file   -
gpgpu_demo                  1    file   -
cuda_demo                   1    file   sim:QEV_CUDA_SIMULATED
rgbd_common_demo            0.5  served -
skeleton_manipulator_demo   0.5  served -
3d_demo                     1    file   -
mocap_demo                  0.5  file   -
directx_sound_demo          3    file   jack
directx_file_player_demo    3    file   jack
media_file_reader_demo      3.5  file   written
stream_receiver_demo        3    file   sender
media_writer_demo           2    file   -
wmv_reader_demo             6    file   written
video_capture_demo          0.5  file   sim:QEV_V4L2_SIMULATED
ids_demo                    1    file   sim:QEV_IDS_SIMULATED,device:IDS/ids_grabber/1=camera
epix_demo                   1    file   sim:QEV_EPIX_SIMULATED,device:epix/Epix_board_device/0=board
decklink_demo               1    file   sim:QEV_DECKLINK_SIMULATED
si1280_demo                 1    file   sim:QEV_SI1280_SIMULATED
ni_demo                     1    file   sim:QEV_NIDAQ_SIMULATED
leap_demo                   1    file   sim:QEV_LEAP_SIMULATED
depthsense_demo             1    file   sim:QEV_RGBD_SIMULATED
asio_demo                   4    file   jack,asioloop
kinect1_demo                1    served sim:QEV_RGBD_SIMULATED
openni1_demo                1    file   allow:Connecting (image|ir) generator failed
kinect2_demo                1    served sim:QEV_RGBD_SIMULATED
openni2_demo                1    file   sim:QEV_RGBD_SIMULATED,env:QEV_OPENNI2_EXTRA_URIS=Dummy,allow:setting mirroring parameter for (depth|video) stream failed: Not Implemented
legacy_demo                 0.2  file   sim:QEV_LEGACY_SIMULATED
vst_demo                    1    file   -
EOF
}

# The outputs a served example is read on: "<label> <output>" pairs.
reads() {
  case $1 in
    demo) echo offset out ;;
    base_demo) echo latch Output count Output steps output dice RandomOutput ;;
    image_blocks_demo) echo describe out_sing_info ;;
    display_demo) echo count Output dice RandomOutput ;;
    image_demo) echo frame width ;;
    strings_demo) echo join output ;;
    window_displays_demo) echo dice RandomOutput coin RandomOutput ;;
    udp_demo) echo join output_string ;;
    hit_regions_demo) echo hits output occupations output_string ;;
    region_potentials_demo) echo values output ;;
    contour_demo) echo minima output maxima output ;;
    rgbd_common_demo) echo joints output ;;
    skeleton_manipulator_demo) echo projected output ;;
    kinect1_demo | kinect2_demo) echo users User_Label_1 users User_Label_2 joints output ;;
    *) return 1 ;;
  esac
}

# A port below the ephemeral range (where outgoing connections take theirs)
# that is free for TCP and UDP on every address.
free_port() {
  python3 - <<'PY'
import random, socket
low, high = 10000, int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for port in random.sample(range(low, high), 200):
    try:
        for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
            with socket.socket(socket.AF_INET, kind) as s:
                s.bind(("", port))
        print(port)
        break
    except OSError:
        pass
PY
}

# log_errors <log> [<allowed regex>]: the kernel log's entries (time-stamped
# lines) that report an error, a failure or an exception a block did not
# handle, but those the example expects.
log_errors() {
  local allowed=${2:-}
  grep -E '^[0-9]{4}-[A-Za-z]{3}-[0-9]{2} [0-9:.]+: ' "$1" | grep -iE 'error|fail|unhandled exception' |
    { if [[ -n $allowed ]]; then grep -vE "$allowed"; else cat; fi; } || true
}

# describe <file>: one line of what the file holds.
describe() {
  local file=$1 name
  name=$(basename "$file")
  case $file in
    *.txt | *.tsv | *.xml)
      echo "$name: $(head -c 120 "$file" | tr -d '\r' | tr '\n\t' '  ' | tr -s ' ' | sed 's/ $//')$( (($(stat -c %s "$file") > 120)) && echo ...)" ;;
    *.wav | *.aiff)
      # The first channel of its last half second (or of all of it, when shorter).
      local seconds rate stat peak frequency
      seconds=$(soxi -D "$file" 2>/dev/null || echo 0)
      rate=$(soxi -r "$file" 2>/dev/null || echo '?')
      stat=$(sox "$file" -n $(awk "BEGIN { exit !($seconds > 0.5) }" && echo trim -0.5) remix 1 stat 2>&1 || true)
      peak=$(sed -n 's/^Maximum amplitude: *//p' <<<"$stat")
      frequency=$(sed -n 's/^Rough   frequency: *//p' <<<"$stat")
      if awk "BEGIN { exit !(${peak:-0} > 0) }"; then
        echo "$name: $seconds s at $rate Hz, ending on ${frequency:-?} Hz at peak $peak"
      else
        echo "$name: $seconds s at $rate Hz of silence"
      fi ;;
    *) echo "$name: $(stat -c %s "$file") bytes" ;;
  esac
}

# served <name> <seconds> <folder> <log> <env...>: the example served by
# QevConsole in its folder, started through the remote test client, and its
# outputs read <seconds> after the start; prints them joined by "; ".
served() {
  local name=$1 seconds=$2 folder=$3 log=$4 port server text= words commands=() values= line k
  shift 4
  read -ra words <<<"$(reads "$name")"
  for ((k = 0; k < ${#words[@]}; k += 2)); do commands+=(output "${words[k]}" "${words[k + 1]}"); done
  port=$(free_port)
  env "$@" "$console" --rcf-server --nowindow --console-log --server-port "$port" --server-path "$folder" \
    >"$log" 2>&1 &
  server=$!
  for _ in $(seq 200); do
    kill -0 "$server" 2>/dev/null || break
    if text=$("$client" --port "$port" connect "$name.qevx" start \
        watch "${words[0]}" "${words[1]}" "$seconds" "${commands[@]}" stop 2>"$folder/client.err"); then
      break
    fi
    text=
    sleep 0.1
  done
  kill -TERM "$server" 2>/dev/null || true
  # A server that ended with a status other than 0 (a patch that did not
  # run, a block that outlasted the stop) fails the example: nothing is told.
  local status=0
  wait "$server" || status=$?
  if ((status != 0)); then
    echo "QevConsole (server) ended with status $status" >>"$folder/client.err"
    return 0
  fi
  printf '%s\n' "$text" >"$folder/client.out"
  # The value each "output" command printed last (after the watch), with
  # every line of a text that spans several (a set of points, a skeleton),
  # " / " apart.
  while IFS= read -r line; do
    values+=${values:+; }$line
  done < <(printed_values <<<"$text" | grep -v ' at [0-9]* us$' | tail -n $((${#words[@]} / 2)))
  echo "$values"
}

# printed_values: the values the remote client printed ("<label>.<output> =
# <value>"), one a line: a quoted text's lines joined, " / " apart, each
# with its blanks made one.
printed_values() {
  awk '
    # Whether the text of the line (after its opening quote, on the first) ends its quotes.
    function closes(text) {
      sub(/ at [0-9]+ us$/, "", text)
      return text ~ /"$/ && text !~ /\\"$/
    }
    function flush() { if (record != "") print record; record = ""; open = 0 }
    /^[^ ]+\.[^ ]+ = / && !open {
      flush()
      record = $0
      value = substr($0, index($0, " = ") + 3)
      open = value ~ /^"/ && !closes(substr(value, 2))
      next
    }
    open {
      line = $0
      gsub(/[ \t]+/, " ", line)
      sub(/^ /, "", line)
      sub(/ $/, "", line)
      record = record " / " line
      if (closes(line)) open = 0
      next
    }
    { flush() }
    END { flush() }
  '
}

# kernel_folder <folder> <catalog>/<class>/<physical>=<name>...: a kernel
# folder with the build's kernel, the libraries beside it and its catalogs
# linked in, and a device map ("device_map.qevl") of those entries.
kernel_folder() {
  local target=$1 entry catalog class physical name
  shift
  mkdir -p "$target"
  for entry in "$(basename "$kernel")" Catalogs qev_platform.so qev_freeimage.so QevKeyboardHook.so QevXml.so; do
    [[ -e $dir/bin/$entry && ! -e $target/$entry ]] && ln -s "$dir/bin/$entry" "$target/$entry"
  done
  {
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>' '<!DOCTYPE boost_serialization>' \
      '<boost_serialization signature="serialization::archive" version="10">' \
      '<deviceMap class_id="0" tracking_level="0" version="0">' \
      '<_virtualDeviceMap class_id="1" tracking_level="0" version="0">' "<count>$#</count>" '<item_version>0</item_version>'
    local first=1
    for entry in "$@"; do
      IFS=/ read -r catalog class physical <<<"${entry%%=*}"
      name=${entry#*=}
      if ((first)); then
        printf '%s\n' '<item class_id="2" tracking_level="0" version="0">' '<first class_id="3" tracking_level="0" version="0">'
        first=0
      else
        printf '%s\n' '<item>' '<first>'
      fi
      printf '%s\n' "<catalog_id>$catalog</catalog_id>" "<class_id>$class</class_id>" "<id>$name</id>" '</first>' \
        "<second>$physical</second>" '</item>'
    done
    printf '%s\n' '</_virtualDeviceMap>' '<_defaultPhysicalDevices class_id="4" tracking_level="0" version="0">' \
      '<count>0</count>' '<item_version>0</item_version>' '</_defaultPhysicalDevices>' '</deviceMap>' \
      '</boost_serialization>'
  } >"$target/device_map.qevl"
}

# example <name> <seconds> <how> <needs>: runs the example in its folder;
# prints its line (what it computed, or FAILED and why); its status is 1
# when it failed.
example() {
  local name=$1 seconds=$2 how=$3 folder=$out/$1 log status=0 allowed= need needs
  local environment=() port url before text errors outputs=() file microdig= line
  local options=() devices=() entry
  # The helpers it starts end with it, whatever ends it (a step of its own
  # that fails ends it at once).
  helpers=()
  trap 'kill -TERM "${helpers[@]}" 2>/dev/null || true' EXIT
  log=$folder/$name.log
  mkdir -p "$folder"
  IFS=, read -ra needs <<<"${4/#-/}"
  for need in "${needs[@]}"; do
    case $need in
      sim:*) environment+=("${need#sim:}=1") ;;
      env:*) environment+=("${need#env:}") ;;
      allow:*) allowed=${allowed:+$allowed|}${need#allow:} ;;
      device:*) devices+=("${need#device:}") ;;
      after:*)
        cp "$examples/${need#after:}.qevx" "$folder/"
        "$console" "$folder/${need#after:}.qevx" --nowindow --disable-esc --num-repetitions 1 \
          --max-execution-time 0.2 --console-log >"$folder/${need#after:}.log" 2>&1 ||
          { echo "$name.qevx: FAILED, ${need#after:}.qevx, which it reads, failed (see $folder/${need#after:}.log)"; return 1; } ;;
    esac
  done
  if printf '%s\n' "${needs[@]}" | grep -qx written; then
    "$dir/bin/qev_make_$name" "$kernel" "$folder/$name.qevx" >"$folder/make.log" 2>&1 ||
      { echo "$name.qevx: FAILED, its program did not write it (see $folder/make.log)"; return 1; }
  else
    cp "$examples/$name.qevx" "$folder/"
    # The files it ships: its sound, mask, model, recording or training set.
    for file in "$examples/$name".* "$examples/$name"_*; do
      [[ -f $file && $file != *.qevx ]] && cp "$file" "$folder/"
    done
  fi
  for need in "${needs[@]}"; do
    case $need in
      port:*) port=$(free_port); sed -i "s|<Value>${need#port:}</Value>|<Value>$port</Value>|g" "$folder/$name.qevx" ;;
      broker) sed -i "s|<Value>61613</Value>|<Value>${QEV_BROKER_URI##*:}</Value>|g" "$folder/$name.qevx" ;;
      sender)
        url=udp://127.0.0.1:$(free_port)
        sed -i "s|udp://127.0.0.1:41250|$url|" "$folder/$name.qevx"
        ffmpeg -hide_banner -loglevel error -nostdin -re -f lavfi -i testsrc=size=320x240:rate=25 -c:v mpeg2video \
          -q:v 3 -g 1 -f mpegts "$url" >"$folder/sender.log" 2>&1 &
        helpers+=($!) ;;
      microdig)
        # Runs until its input closes; its first line is the terminal's path.
        environment+=("XDG_CONFIG_HOME=$folder/settings")
        mkfifo "$folder/microdig.in"
        XDG_CONFIG_HOME=$folder/settings "$dir/bin/qev_demo_microdig" <"$folder/microdig.in" >"$folder/microdig.out" 2>&1 &
        helpers+=($!)
        exec {microdig}>"$folder/microdig.in"
        for _ in $(seq 100); do [[ -s $folder/microdig.out ]] && break; sleep 0.1; done
        [[ -s $folder/microdig.out ]] || { echo "$name.qevx: FAILED, no simulated microDig"; return 1; } ;;
      asioloop)
        (for _ in $(seq 100); do
           jack_connect QevSteinberg:out_1 QevSteinberg:in_1 >/dev/null 2>&1 &&
             jack_connect QevSteinberg:out_2 QevSteinberg:in_2 >/dev/null 2>&1 && exit 0
           sleep 0.1
         done) &
        helpers+=($!) ;;
    esac
  done
  if ((${#devices[@]})); then
    kernel_folder "$folder/kernel" "${devices[@]}"
    options+=("--kernel=$folder/kernel/$(basename "$kernel")")
  fi
  before=$(ls "$folder")
  if [[ $how == served ]]; then
    text=$(served "$name" "$seconds" "$folder" "$log" "${environment[@]}")
    [[ -n $text ]] || status=1
  else
    env "${environment[@]}" "$console" "$folder/$name.qevx" --nowindow --disable-esc --num-repetitions 1 \
      --max-execution-time "$seconds" --console-log "${options[@]}" >"$log" 2>&1 || status=$?
  fi
  [[ -n $microdig ]] && exec {microdig}>&-
  for helper in "${helpers[@]}"; do
    [[ -n $microdig ]] || kill -TERM "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
  done

  if ((status != 0)); then
    if [[ $how == served ]]; then
      echo "$name.qevx: FAILED, nothing read through the remote client, or the server's status was not 0 (see $log and $folder/client.err)"
    else
      # What the console said of the run (a block's error, a failed Init, a
      # patch it could not load).
      local said
      said=$(grep -m 1 -E '^(The patch .* (ran with errors|did not run): |Error: )' "$log" | cut -c1-300 || true)
      echo "$name.qevx: FAILED, QevConsole ended with status $status${said:+: $said} (see $log)"
    fi
    return 1
  fi
  errors=$(log_errors "$log" "$allowed")
  if [[ -n $errors ]]; then
    echo "$name.qevx: FAILED, its log has: $(head -n 1 <<<"$errors" | cut -c1-200) (see $log)"
    return 1
  fi
  [[ $how == served ]] && outputs+=("read through qev_remote_client: $text")
  while IFS= read -r file; do
    [[ -f $folder/$file && $file != *.log && $file != *.err && $file != client.out ]] && outputs+=("$(describe "$folder/$file")")
  done < <(comm -13 <(echo "$before") <(ls "$folder"))
  [[ -n $microdig ]] && outputs+=("the simulated microDig $(tail -n 1 "$folder/microdig.out")")
  if ((${#outputs[@]} == 0)); then
    echo "$name.qevx: FAILED, it wrote no file (see $log)"
    return 1
  fi
  line=$(printf '%s | ' "${outputs[@]}")
  echo "$name.qevx: ${line% | }"
}

mapfile -t table < <(gallery)
if (($#)) && [[ $1 != -- ]]; then
  chosen=()
  for name in "$@"; do
    line=$(printf '%s\n' "${table[@]}" | grep -E "^${name%.qevx} " || true)
    [[ -n $line ]] || { echo "demo: no example $name (the gallery is examples/README.md)" >&2; exit 2; }
    chosen+=("$line")
  done
  table=("${chosen[@]}")
fi

if [[ ${QEV_DEMO_BUILD:-1} != 0 ]]; then
  # CMake reads a ';' in a path as a list's separator: a tree whose path
  # holds one is configured and built through a link of a plain name to it,
  # kept in the user's cache folder (the build folder remembers the path it
  # was configured from).
  source_path=$root build_path=$dir
  if [[ $root == *\;* ]]; then
    links=${XDG_CACHE_HOME:-$HOME/.cache}/qevra/trees
    [[ $links == *\;* ]] && links=${TMPDIR:-/tmp}/qevra-trees-$(id -u)
    mkdir -p "$links"
    source_path=$links/$(printf '%s' "$root" | sha256sum | cut -c1-16)
    ln -sfn "$root" "$source_path"
    [[ $dir == "$root"/* ]] && build_path=$source_path/${dir#"$root"/}
  fi
  if [[ $build_path == *\;* ]]; then
    echo "demo: the build folder $dir holds a ';', which CMake reads as a list's separator: name another one" \
      "(QEV_DEMO_BUILD_DIR)" >&2
    exit 2
  fi
  export CCACHE_BASEDIR=$source_path CCACHE_NOHASHDIR=1
  # Each step waited for in the background, so that a signal's trap runs at once.
  cmake -S "$source_path" -B "$build_path" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEV_WERROR=ON >/dev/null &
  wait $!
  cmake --build "$build_path" -j "$(nproc)" --target qev_demo &
  wait $!
  echo "Built in $SECONDS s"
fi
# examples/demo.qevx alone: the supervisor runs it in the foreground.
(($#)) && [[ $1 == -- ]] && exit 0

# shellcheck source=scripts/services.sh
source "$root/scripts/services.sh"
# Whether an example of the table needs <need>.
needed() { printf '%s\n' "${table[@]}" | awk '{ print $4 }' | tr , '\n' | grep -qx "$1"; }
services=()
needed jack && services+=(jack)
needed broker && services+=(activemq)
if ((${#services[@]})); then
  qev_services_start "${services[@]}" >/dev/null
  echo "$QEV_SERVICES_DIR" >"$state/services"
fi

if [[ -n ${QEV_DEMO_OUTPUT:-} ]]; then
  out=$QEV_DEMO_OUTPUT
  mkdir -p "$out"
else
  # A new folder for this run; the earlier runs' folders stay as they are.
  mkdir -p "$dir/demo-output"
  out=$dir/demo-output/$(date +%Y-%m-%d_%H-%M-%S)
  suffix=
  until mkdir "$out$suffix" 2>/dev/null; do suffix=_$((${suffix#_} + 1)); done
  out=$out$suffix
fi
# The folder is this run's alone: a lock held while the run lasts (the
# kernel lets it go whatever ends the run), taken before the folder is seen
# to be empty, so that two demos named one folder never both write into it.
exec {lock}<"$out"
if ! flock -n "$lock"; then
  echo "demo: the output folder $out is being written by another demo; nothing in it was changed" >&2
  exit 2
fi
if [[ -n $(ls -A "$out") ]]; then
  echo "demo: the output folder $out (QEV_DEMO_OUTPUT) is not a new or empty folder: the demo writes only into a" \
    "folder of its own; nothing in it was changed" >&2
  exit 2
fi
jobs=${QEV_DEMO_JOBS:-$(($(nproc) / 3 > 2 ? $(nproc) / 3 : 2))}
echo "The example gallery, ${#table[@]} examples, $jobs at a time; each in its own folder of $out:"
mkdir "$state/lines"
failed=0
# The examples running, by process.
declare -A names=()
# finished: waits for an example to end and prints its line; one that ended
# in the script's own step (a folder it could not make, a file it could not
# copy) without a line of its own is FAILED with what that step said.
finished() {
  local ended= status=0 name said
  wait -n -p ended "${!names[@]}" || status=$?
  [[ -n $ended ]] || return 0
  name=${names[$ended]}
  unset "names[$ended]"
  if ((status != 0)) && ! grep -q "^$name\.qevx: FAILED" "$state/lines/$name"; then
    said=$(grep -v '^$' "$state/lines/$name.err" | tail -n 1 | cut -c1-300 || true)
    echo "$name.qevx: FAILED, the demo's own step for it ended with status $status${said:+: $said}"
  elif ((status == 0)) && [[ ! -s $state/lines/$name ]]; then
    status=1
    echo "$name.qevx: FAILED, it printed nothing"
  else
    cat "$state/lines/$name"
  fi
  ((status == 0)) || failed=1
}
for line in "${table[@]}"; do
  read -r name seconds how needs <<<"$line"
  while ((${#names[@]} >= jobs)); do finished; done
  example "$name" "$seconds" "$how" "$needs" </dev/null >"$state/lines/$name" 2>"$state/lines/$name.err" &
  names[$!]=$name
done
while ((${#names[@]} > 0)); do finished; done
if ((failed)); then
  echo "The gallery FAILED (the examples marked FAILED above), $SECONDS s in all"
else
  echo "The gallery ran: ${#table[@]} of ${#table[@]} examples computed what they show, $SECONDS s in all"
fi
exit "$failed"
