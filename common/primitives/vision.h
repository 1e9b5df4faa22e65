#pragma once
// Computer-vision primitives: connected-component labelling, Canny edges,
// motion history, normalised template matching, foreground models, image
// pyramids and pyramidal Lucas-Kanade optical flow.

#include "common/primitives/core.h"

#include <memory>
#include <vector>

namespace prim {

// 8- or 4-connected groups of non-zero pixels.
enum class Connectivity { Eight, Four };

// Labels in place the connected groups of non-zero pixels (whatever their
// values) with min_label, min_label + 1, ... in the order of each group's first
// pixel in row order; groups past max_label all get max_label. 0 stays 0.
// *count receives the number of groups found (which may exceed the labels).
Status label_markers(View<u8> img, Size roi, int min_label, int max_label, Connectivity conn, int* count);
// Work buffer the labelling needs (none: it allocates what it uses).
inline Status label_markers_buffer_size(Size, int* size) {
  if (!size) return Status::NullPtrErr;
  *size = 0;
  return Status::Ok;
}

// Canny edges from x and y derivatives: gradient magnitude (Euclidean), thin
// to local maxima along the gradient, keep pixels above `high` and the pixels
// above `low` connected to them. dst receives 255 on edges, 0 elsewhere.
Status canny(CView<s16> dx, CView<s16> dy, View<u8> dst, Size roi, f32 low, f32 high);
inline Status canny_buffer_size(Size, int* size) {
  if (!size) return Status::NullPtrErr;
  *size = 0;
  return Status::Ok;
}

// Motion history: where the silhouette is non-zero the history takes
// `timestamp`; elsewhere values older than timestamp - duration become 0.
template <class T> Status update_motion_history(CView<T> silhouette, View<f32> mhi, Size roi, f32 timestamp, f32 duration);

// Normalised template matching, one result per placement of the template:
//   Valid: placements inside the image, (W - w + 1) x (H - h + 1)
//   Same:  one per image pixel (template centred on it), W x H
//   Full:  every overlap, (W + w - 1) x (H + h - 1)
// Outside the image the samples count as 0. Multi-channel forms (C3, AC4)
// give one result map per channel, interleaved like the source.
enum class MatchShape { Valid, Same, Full };
// sum (I - T)^2 / sqrt(sum I^2 sum T^2) (not clamped: values reach 2); a zero norm gives 0,
// or +infinity for a distance over a blank image
template <class T, Ch L>
Status sqr_distance_norm(CView<T> img, Size img_size, CView<T> tpl, Size tpl_size, View<f32> dst, MatchShape shape);
// sum I T / sqrt(sum I^2 sum T^2)
template <class T, Ch L>
Status cross_corr_norm(CView<T> img, Size img_size, CView<T> tpl, Size tpl_size, View<f32> dst, MatchShape shape);
// Size of the result map.
Size match_result_size(Size img, Size tpl, MatchShape shape);

// --- foreground models -----------------------------------------------------------
// Both models learn a background from a stream of 8-bit frames of one size,
// one or three channels (C1, C3), and classify every pixel of a frame:
// the mask receives 0 for background and 255 for foreground.

// Histogram model: each pixel keeps a reference background colour, a table of
// the colours it showed (each channel quantised to value_quant levels) and a
// table of its frame-to-frame changes (quantised to change_quant levels, and
// one level more for a channel that stayed within half a level),
// every entry with its frequency as an exponential average. A pixel within
// one quantisation step of its reference is background; otherwise a still
// pixel (no channel changed by half a change level or more) is classified by
// its colour table, a changing one by its change table: background when the
// feature is among the most frequent entries that together make up more than
// half of the pixel's history. The reference follows the background pixels
// and is the background image.
struct HistogramModelParams {
  int value_quant = 8;    // quantisation levels of a colour channel (>= 2)
  int change_quant = 8;   // quantisation levels of a change (>= 2)
  int value_use = 10;     // most frequent colour entries used for classification (>= 1)
  int value_all = 8;      // colour entries kept per pixel (>= 1)
  int change_use = 10;    // most frequent change entries used for classification (>= 1)
  int change_all = 8;     // change entries kept per pixel (>= 1)
  f32 upd_bg_change = 0.5f;  // learning rate of the frequencies (0 .. 1)
  f32 upd_bg_ref = 0.5f;     // learning rate of the reference image (0 .. 1)
  // Shadows (three channels): from frame num_frame on, with shadow_bg set, a
  // foreground pixel that is the reference colour darkened by a factor between
  // brightness_distortion and 1 is background. detection_rate is kept with
  // the parameters; the test for shadows does not adapt over time.
  int num_frame = 10;
  f32 detection_rate = 0.5f;
  f32 brightness_distortion = 0.5f;
  int shadow_bg = 0;
};

class ForegroundHistogram {
 public:
  // The model starts from `first` (roi pixels of layout C1 or C3).
  static Status create(Ch layout, CView<u8> first, Size roi, const HistogramModelParams& params,
                       std::unique_ptr<ForegroundHistogram>* out);
  ~ForegroundHistogram();
  // Classifies a frame of the model's size into mask (one channel).
  Status classify(CView<u8> src, View<u8> mask, Size roi);
  // Learns the frame with its mask and writes the background image (layout of src).
  Status update(CView<u8> src, CView<u8> mask, View<u8> background, Size roi);

 private:
  struct Impl;
  explicit ForegroundHistogram(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Gaussian mixture model: each pixel is a mixture of up to num_gauss Gaussian
// colour distributions learnt over the last win_size frames; the heaviest
// components that together weigh prior_back are background.
struct GaussianModelParams {
  int num_gauss = 4;         // components per pixel (>= 1)
  f32 prior_back = 0.5f;     // weight share of the background components (0 .. 1]
  f32 upd_bg_prob = 0.5f;    // kept with the parameters; the learning rate follows win_size
  int win_size = 100;        // frames the model remembers (>= 1)
  int num_frame = 10;        // kept with the parameters
  f32 detection_rate = 0.5f;  // kept with the parameters
  // Shadows (three channels): with shadow_bg set, a pixel that is the
  // background darkened by a factor from brightness_distortion to 1 is
  // background; otherwise it may be foreground.
  f32 brightness_distortion = 0.5f;
  int shadow_bg = 0;
};

class ForegroundGaussian {
 public:
  static Status create(Ch layout, CView<u8> first, Size roi, const GaussianModelParams& params,
                       std::unique_ptr<ForegroundGaussian>* out);
  ~ForegroundGaussian();
  // Classifies the frame into mask, learns it and writes the background image.
  Status process(CView<u8> src, View<u8> background, View<u8> mask, Size roi);

 private:
  struct Impl;
  explicit ForegroundGaussian(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// --- pyramids and optical flow ---------------------------------------------------
// Levels of an image pyramid: level 0 is the frame, level i is level i-1
// reduced by `rate`. The caller owns the pixels of every level: create fills
// the sizes, the caller stores each level's pointer and step.
struct PyramidLevel {
  u8* ptr = nullptr;
  int step = 0;
  Size roi;
};
struct Pyramid {
  // Sizes: each level is ceil(previous / rate), at least 1 x 1 (rate > 1).
  static Status create(int levels, Size roi, f32 rate, std::unique_ptr<Pyramid>* out);
  int levels = 0;
  f32 rate = 2;
  std::vector<PyramidLevel> level;  // levels + 1 entries
};

// One reduction step: smoothing by the separable kernel (taps normalised by
// their sum, borders replicated) then linear resampling to the smaller size,
// computed at the output pixels only.
class PyramidLayerDown {
 public:
  static Status create(Size roi, f32 rate, const s16* kernel, int kernel_size, Interp interp,
                       std::unique_ptr<PyramidLayerDown>* out);
  Status run(CView<u8> src, Size src_roi, View<u8> dst, Size dst_roi);

 private:
  std::vector<f32> taps_, rows_;
  std::vector<int> columns_;  // first source column of each output column's filter
  std::vector<f32> weights_;  // its taps, n + 1 an output column
  std::vector<f32> held_;     // source rows as floats
  std::vector<int> held_rows_;
  std::vector<f32> taps_taken_;           // one output row's filter down the columns
  std::vector<const f32*> rows_taken_;   // the rows it takes
};

struct PointF {
  f32 x = 0, y = 0;
};

// Pyramidal Lucas-Kanade: follows points from the previous frame's pyramid
// to the next frame's, coarse to fine, over a window of (2 * (win_size / 2) + 1)
// pixels square. status[i] is 0 when point i was followed, 1 when its window
// had no texture (its position then stays); error[i] is the mean absolute
// difference over the window at the found position.
class OpticalFlowPyrLK {
 public:
  static Status create(Size roi, int win_size, Hint hint, std::unique_ptr<OpticalFlowPyrLK>* out);
  Status track(const Pyramid& prev, const Pyramid& next, const PointF* prev_pts, PointF* next_pts, s8* status,
               f32* error, int count, int win_size, int max_level, int max_iter, f32 threshold);

 private:
  std::vector<f32> ix_, iy_, patch_;
};

}  // namespace prim
