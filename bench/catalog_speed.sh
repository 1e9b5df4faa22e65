#!/usr/bin/env bash
# Each catalog's benchmark case beside the peer it is measured against, in
# one run: the medians of five repetitions of both, in an order that mixes
# them (a shared machine's load falls on both alike), and their ratio. Prints
# the table that docs/benchmarks.md records, and the README's Speed column
# quotes.
#
#   bench/catalog_speed.sh [build folder]     (default: build/)
#
# A row's figure is the median time (or the named counter) of the catalog's
# case over the peer's: below 1 the catalog is the faster.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build}/bin

# module | program | case | peer's case | metric (real_time or a counter) |
# what is measured | the peer
pairs() {
  cat <<'EOF'
QevKernel4|qev_engine_clock_bench|BM_PeriodicBangLateness1kHz/busy:0/iterations:1/real_time|BM_ClockNanosleepLateness1kHz/busy:0/iterations:1/real_time|p50_us|1 kHz clock, median lateness|a clock_nanosleep loop
QevBaseDatatypes|qev_base_datatypes_bench|bgr_to_yuv/image/640x480/threads:1/real_time|bgr_to_yuv/opencv/640x480/threads:1/real_time|real_time|BGR to YUV, 640x480|OpenCV's cvtColor
QevBase|qev_base_image_bench|bayer_bggr/demosaicing/640/480/1/real_time|bayer_bggr/opencv/640/480/1/real_time|real_time|Bayer demosaicing, 640x480|OpenCV's demosaicing
QevBaseImaging|qev_imaging_bench|converter/bgr_to_yuv/640x480/1/block/real_time|converter/bgr_to_yuv/640x480/1/opencv/real_time|real_time|Image Converter BGR to YUV, 640x480|OpenCV's cvtColor
QevFiltering|qev_filtering_bench|BM_BrightnessChromaticity|BM_OpenCV_MOG2/1|real_time|background model, one frame|OpenCV's MOG2 Gaussian mixture
QevMachineLearning|qev_machine_learning_bench|svm_predict/block/real_time|svm_predict/libsvm/real_time|real_time|SVM prediction|LIBSVM's svm_predict
QevGestureProcessing|qev_gesture_bench|TrajectoryAverageCurvature|VtkPCACurvatureEstimation/one_thread:1|real_time|trajectory curvature|VTK's PCA curvature filter
QevGestureProcessingSynchronization|qev_recurrence_bench|BM_RecurrencePlotEngine|BM_EigenPairwiseDistances|real_time|recurrence plot|Eigen's pairwise distances
QevPCMAudioBuffer|qev_pcm_audio_bench|BM_Buffer_16s_to_32f|BM_Vconvert_16s_to_32f|real_time|16-bit to float buffer|the primitives' conversion
QevBaseAudio|qev_audio_processing_bench|smoothed_mix/block|smoothed_mix/loop|real_time|smoothed mix|a plain loop
QevConvolution|qev_audio_analysis_bench|convolution/block|convolution/zita|real_time|convolution|zita-convolver
QevSystemDirectX|qev_directx_sound_bench|BM_RingDrainFullVolume|BM_MemcpyBaseline|real_time|sound ring drain|memcpy
QevOpenCV|qev_opencv_bench|opencv/good_features/1/block/real_time|opencv/good_features/1/opencv/real_time|real_time|good features to track|bare OpenCV
QevGraphs|qev_graphs_bench|GraphRenderer|PlainCairoStroke|real_time|scalar graph|a plain Cairo stroke
Qev3D|qev_3d_blocks_bench|objectgenerator/bgr|memcpy/bgr|real_time|object texture, BGR|memcpy
QevCuda|qev_cuda_kernels_bench|BM_AddDouble_Kernel8uBGR/0|BM_AddDouble_OpenCV8uBGR/0|real_time|add a constant, 8-bit BGR|OpenCV
QevICubeX|qev_icubex_parser_bench|BM_MicroDigParser|BM_MinimalSysExSplitter|real_time|microDig stream parsing|a minimal SysEx splitter
QevRGB-D_KinectSdk|qev_rgbd_kinect_depth_bench|kinect_depth_split/640x480_6_users/extractor|kinect_depth_split/640x480_6_users/opencv|real_time|depth and users split, 640x480|OpenCV
QevIDS|qev_ids_bench|MirrorBothPrimitives|MirrorBothOpenCV|real_time|frame mirror|OpenCV's flip
QevSiliconImaging|qev_silicon_imaging_bench|BigEndianToSamples|ShiftAndOrLoop|real_time|big-endian samples|a shift-and-or loop
QevDeckLink|qev_decklink_bench|CopyFrameAsTheBlock|CopyFrameMemcpy|real_time|frame copy|memcpy
QevVarlo|qev_varlo_readers_bench|c3d/50_markers/block|c3d/50_markers/plain_reader|real_time|C3D reading, 50 markers|a plain reader
QevSteinberg|qev_steinberg_vst_bench|HostBlock/float_plugin|DirectProcessReplacing|real_time|VST host block|the plug-in called directly
QevMediaManagement|qev_media_write_bench|media_write/writer/min_time:2.000/real_time|media_write/ffmpeg/min_time:2.000/real_time|real_time|wave writing|the ffmpeg command
EOF
}

echo "| Module | Case | Catalog | Peer | Ratio | Peer measured |"
echo "|---|---|---|---|---|---|"
while IFS='|' read -r module program ours peer metric what who; do
  [[ -x $bin/$program ]] || { echo "catalog_speed: no $bin/$program (build it first)" >&2; exit 2; }
  filter=$(python3 -c 'import re, sys; print("^(" + "|".join(re.sub(r"([][.+*?(){}|^$\\])", r"\\\1", a) for a in sys.argv[1:]) + ")$")' "$ours" "$peer")
  repetitions=5
  [[ $ours == */iterations:1/* ]] && repetitions=1
  json=$("$bin/$program" --benchmark_filter="$filter" --benchmark_repetitions=$repetitions \
    --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null)
  python3 - "$module" "$ours" "$peer" "$metric" "$what" "$who" "$json" <<'PY'
import json, sys
module, ours, peer, metric, what, who, text = sys.argv[1:]
runs = json.loads(text)["benchmarks"]
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}

def figure(name):
    chosen = [r for r in runs if r["run_name"] == name and r.get("aggregate_name", "median") == "median"]
    if not chosen:
        chosen = [r for r in runs if r["run_name"] == name]
    r = chosen[0]
    if metric == "real_time":
        return r["real_time"] * scale[r["time_unit"]], "ns"
    return float(r[metric]), metric.split("_")[-1]

def shown(value, unit):
    if unit != "ns":
        return f"{value:.3g} {unit}"
    for limit, name, div in ((1e9, "s", 1e9), (1e6, "ms", 1e6), (1e3, "us", 1e3)):
        if value >= limit:
            return f"{value / div:.3g} {name}"
    return f"{value:.3g} ns"

a, unit = figure(ours)
b, _ = figure(peer)
print(f"| {module} | {what} | {shown(a, unit)} | {shown(b, unit)} | {a / b:.2f} | {who} |")
PY
done < <(pairs)
