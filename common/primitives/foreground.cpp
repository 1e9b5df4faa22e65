// Foreground models: the histogram model of our own and the Gaussian mixture
// model of OpenCV.

#include "common/primitives/vision.h"

#include "common/primitives/detail/cv_bridge.h"

#include <opencv2/video/background_segm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace prim {

namespace {
// Checks shared by both models' creation: the output, the layout (C1 or C3)
// and the first frame.
Status check_model(const void* out, Ch layout, CView<u8> first, Size roi) {
  if (!out) return Status::NullPtrErr;
  if (layout != Ch::C1 && layout != Ch::C3) return Status::ChannelErr;
  return check_views(roi, std::size_t(stride_of(layout)), first);
}
}  // namespace

// ---------------------------------------------------------------------------
// Histogram model.

namespace {
// One entry of a pixel's feature table: a quantised feature and how often the
// pixel showed it (exponential average). Tables are kept sorted by frequency.
//
// Every pixel learns every frame, so all frequencies decay by the same factor
// (1 - rate) a frame: an entry keeps its frequency times the model's gain,
// (1 - rate)^-frames, and a frame adds rate times the gain to the entry it
// reinforces and leaves the others as they are (their order does not change
// under a common factor). The gain is brought back to 1 over all entries
// before it grows out of range.
struct Entry {
  u32 feature = 0;
  f32 freq = 0;
};

// The pixel's table, `all` entries long; entries with frequency 0 are unused.
// Its first entry (the most frequent) lies apart from the others, in an
// array of every pixel's first entries: a still pixel finds its feature
// there and touches nothing else. `half` is one half in the table's scale
// (half the gain).
struct Table {
  Entry* top;
  Entry* rest;  // entries 1 .. all - 1
  int all, use;
  f32 half;

  Entry& at(int i) const { return i == 0 ? *top : rest[i - 1]; }

  // True when `f` is one of the most frequent entries that together make up
  // more than half of the history (looking at the first `use` entries only).
  bool background(u32 f) const {
    const int n = std::min(use, all);
    f32 share = 0;
    for (int i = 0; i < n; ++i) {
      const Entry& e = at(i);
      if (!(e.freq > 0)) break;
      if (e.feature == f) return true;
      share += e.freq;
      if (share > half) return false;
    }
    return false;
  }
  // Reinforces `f` by `weight` (entering it in place of the least frequent
  // entry when absent) and restores the order.
  void learn(u32 f, f32 weight) {
    if (top->freq > 0 && top->feature == f) {  // the most frequent stays first
      top->freq += weight;
      return;
    }
    int hit = -1;
    for (int i = 1; i < all && rest[i - 1].freq > 0; ++i)
      if (rest[i - 1].feature == f) {
        hit = i;
        break;
      }
    if (hit < 0) {
      hit = all - 1;
      at(hit) = {f, 0};
    }
    at(hit).freq += weight;
    for (; hit > 0 && at(hit - 1).freq < at(hit).freq; --hit) std::swap(at(hit - 1), at(hit));
  }
  // `f` alone, with the whole weight.
  void reset(u32 f, f32 weight) {
    std::fill(rest, rest + (all - 1), Entry{});
    *top = {f, weight};
  }
};

// Rows of a frame in bands on the worker pool: a pixel of the model costs
// about as much as this many pixels of a plain operation.
constexpr std::int64_t kPixelCost = 16;
template <class Body>
void model_rows(Size roi, Body body) {
  for_rows(roi.height, 1, body, std::int64_t(roi.width) * kPixelCost);
}

// The gain past which the tables are brought back to a gain of 1.
constexpr f32 kMaxGain = 1e30f;
}  // namespace

struct ForegroundHistogram::Impl {
  HistogramModelParams p;
  int cn = 1;
  Size roi;
  int frames = 0;
  // The first entry of pixel i's tables at i, the others at i * (value_all - 1)
  // and i * (change_all - 1).
  std::vector<Entry> value_tops, change_tops, values, changes;
  std::vector<u8> prev;                // last frame
  std::vector<f32> ref;                // reference background
  f32 gain = 1;                        // the tables' scale (see Entry)
  std::array<u16, 256> value_level{};
  std::array<u16, 511> change_level{};

  std::size_t pixels() const { return std::size_t(roi.width) * std::size_t(roi.height); }
  Table value_table(std::size_t i) {
    return {&value_tops[i], values.data() + i * std::size_t(p.value_all - 1), p.value_all, p.value_use, 0.5f * gain};
  }
  Table change_table(std::size_t i) {
    return {&change_tops[i], changes.data() + i * std::size_t(p.change_all - 1), p.change_all, p.change_use,
            0.5f * gain};
  }
  // The frequencies in the scale of a gain of 1.
  void normalise() {
    for (std::vector<Entry>* entries : {&value_tops, &change_tops, &values, &changes})
      for (Entry& e : *entries) e.freq /= gain;
    gain = 1;
  }

  u32 value_feature(const u8* px) const {
    u32 f = 0;
    for (int c = 0; c < cn; ++c) f = f * u32(p.value_quant) + value_level[px[c]];
    return f;
  }
  // Quantised signed change per channel: change_quant levels over -255 ..
  // 255, and a level of its own (change_quant) for a channel that changed by
  // less than half a level. Zero change lies on a level's edge when
  // change_quant is even, so without that level a still, noisy channel
  // would flicker between two levels and share one with real changes.
  static u32 change_level_of(int d, int quant) {
    return 2 * std::abs(d) * quant < 511 ? u32(quant) : u32((d + 255) * quant / 511);
  }
  u32 change_feature(const u8* px, const u8* old) const {
    u32 f = 0;
    for (int c = 0; c < cn; ++c) f = f * u32(p.change_quant + 1) + change_level[int(px[c]) - int(old[c]) + 255];
    return f;
  }
  // The levels of a sample and of a change (d + 255), by table.
  void make_levels() {
    for (int v = 0; v < 256; ++v) value_level[std::size_t(v)] = u16(v * p.value_quant / 256);
    for (int d = -255; d <= 255; ++d) change_level[std::size_t(d + 255)] = u16(change_level_of(d, p.change_quant));
  }
  u32 still_feature() const {
    const u8 mid[3] = {0, 0, 0};
    return change_feature(mid, mid);
  }

  // The features of row y learnt (or alone, `replace`) with the weight.
  PRIM_HOT void learn_row(const u8* s, int y, bool replace, f32 weight) {
    const std::size_t row = std::size_t(y) * std::size_t(roi.width);
    for (int x = 0; x < roi.width; ++x) {
      const std::size_t i = row + std::size_t(x);
      const u8* px = s + x * cn;
      const u8* old = &prev[i * std::size_t(cn)];
      Table value = value_table(i), change = change_table(i);
      if (replace) {
        value.reset(value_feature(px), weight);
        change.reset(change_feature(px, old), weight);
      } else {
        value.learn(value_feature(px), weight);
        change.learn(change_feature(px, old), weight);
      }
    }
  }
  // Row y's reference moved towards the frame where the mask is background,
  // written rounded as the background image; the frame becomes the last one.
  PRIM_HOT void reference_row(const u8* s, const u8* k, u8* b, int y, f32 rate) {
    const std::size_t start = std::size_t(y) * std::size_t(roi.width) * std::size_t(cn);
    u8* old = &prev[start];
    f32* r = &ref[start];
    const auto step = [&](int j, u8 still) {
      const f32 moved = r[j] + rate * (f32(s[j]) - r[j]);
      r[j] = still == 0 ? moved : r[j];
      b[j] = sat_round<u8>(r[j]);
      old[j] = s[j];
    };
    if (cn == 1) {
      for (int x = 0; x < roi.width; ++x) step(x, k[x]);
    } else {
      for (int x = 0; x < roi.width; ++x)
        for (int c = 0; c < cn; ++c) step(x * cn + c, k[x]);
    }
  }

  // Within one quantisation step of the reference background in every channel.
  bool near_reference(const u8* px, const f32* r) const {
    const f32 tol = 256.f / f32(p.value_quant);
    for (int c = 0; c < cn; ++c)
      if (std::fabs(f32(px[c]) - r[c]) >= tol) return false;
    return true;
  }
  // A darker copy of the reference colour: brightness within
  // [brightness_distortion, 1] and colour direction within a tenth.
  bool shadow(const u8* px, const f32* r) const {
    f64 pr = 0, rr = 0;
    for (int c = 0; c < 3; ++c) {
      pr += f64(px[c]) * r[c];
      rr += f64(r[c]) * r[c];
    }
    if (rr <= 0) return false;
    const f64 a = pr / rr;
    if (a < p.brightness_distortion || a > 1) return false;
    f64 d2 = 0;
    for (int c = 0; c < 3; ++c) d2 += (px[c] - a * r[c]) * (px[c] - a * r[c]);
    constexpr f64 kChroma = 0.1;
    return d2 <= kChroma * kChroma * a * a * rr;
  }
};

ForegroundHistogram::ForegroundHistogram(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ForegroundHistogram::~ForegroundHistogram() = default;

Status ForegroundHistogram::create(Ch layout, CView<u8> first, Size roi, const HistogramModelParams& params,
                                   std::unique_ptr<ForegroundHistogram>* out) {
  if (Status st = check_model(out, layout, first, roi); !ok(st)) return st;
  const int cn = stride_of(layout);
  const HistogramModelParams& p = params;
  if (p.value_quant < 2 || p.change_quant < 2 || p.value_use < 1 || p.value_all < 1 || p.change_use < 1 ||
      p.change_all < 1 || p.value_quant > 256 || p.change_quant > 256 || !(p.upd_bg_change >= 0 && p.upd_bg_change <= 1) ||
      !(p.upd_bg_ref >= 0 && p.upd_bg_ref <= 1) || p.num_frame < 0)
    return Status::RangeErr;
  try {
    auto m = std::make_unique<Impl>();
    m->p = p;
    m->cn = cn;
    m->roi = roi;
    m->make_levels();
    const std::size_t n = m->pixels();
    m->value_tops.resize(n);
    m->change_tops.resize(n);
    m->values.resize(n * std::size_t(p.value_all - 1));
    m->changes.resize(n * std::size_t(p.change_all - 1));
    m->prev.resize(n * std::size_t(cn));
    m->ref.resize(n * std::size_t(cn));
    const u32 still = m->still_feature();
    for (int y = 0; y < roi.height; ++y) {
      const u8* s = first.row(y);
      for (int x = 0; x < roi.width; ++x) {
        const std::size_t i = std::size_t(y) * std::size_t(roi.width) + std::size_t(x);
        m->value_table(i).reset(m->value_feature(s + x * cn), 1);
        m->change_table(i).reset(still, 1);
        for (int c = 0; c < cn; ++c) {
          m->prev[i * std::size_t(cn) + std::size_t(c)] = s[x * cn + c];
          m->ref[i * std::size_t(cn) + std::size_t(c)] = s[x * cn + c];
        }
      }
    }
    *out = std::unique_ptr<ForegroundHistogram>(new ForegroundHistogram(std::move(m)));
  } catch (const std::bad_alloc&) {
    return Status::MemAllocErr;
  }
  return Status::Ok;
}

Status ForegroundHistogram::classify(CView<u8> src, View<u8> mask, Size roi) {
  Impl& m = *impl_;
  if (Status st = check_views(roi, std::size_t(m.cn), src); !ok(st)) return st;
  if (Status st = check_views(roi, 1, mask); !ok(st)) return st;
  if (roi != m.roi) return Status::SizeErr;
  const int cn = m.cn;
  const u32 still = m.still_feature();
  const bool shadows = cn == 3 && m.p.shadow_bg != 0 && m.frames >= m.p.num_frame;
  model_rows(roi, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const u8* s = src.row(y);
      u8* d = mask.row(y);
      for (int x = 0; x < roi.width; ++x) {
        const std::size_t i = std::size_t(y) * std::size_t(roi.width) + std::size_t(x);
        const u8* px = s + x * cn;
        const u32 change = m.change_feature(px, &m.prev[i * std::size_t(cn)]);
        const f32* r = &m.ref[i * std::size_t(cn)];
        bool bg = m.near_reference(px, r) || (change == still ? m.value_table(i).background(m.value_feature(px))
                                                               : m.change_table(i).background(change));
        if (!bg && shadows) bg = m.shadow(px, r);
        d[x] = bg ? 0 : 255;
      }
    }
  });
  return Status::Ok;
}

Status ForegroundHistogram::update(CView<u8> src, CView<u8> mask, View<u8> background, Size roi) {
  Impl& m = *impl_;
  if (Status st = check_views(roi, std::size_t(m.cn), src, CView<u8>(background)); !ok(st)) return st;
  if (Status st = check_views(roi, 1, mask); !ok(st)) return st;
  if (roi != m.roi) return Status::SizeErr;
  const f32 rate = m.p.upd_bg_change, ref_rate = m.p.upd_bg_ref;
  // A rate of 1 keeps this frame's features alone.
  const bool replace = rate >= 1;
  if (!replace) {
    if (m.gain > kMaxGain) m.normalise();
    m.gain /= 1 - rate;
  }
  const f32 weight = replace ? m.gain : rate * m.gain;
  model_rows(roi, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      m.learn_row(src.row(y), y, replace, weight);
      m.reference_row(src.row(y), mask.row(y), background.row(y), y, ref_rate);
    }
  });
  ++m.frames;
  return Status::Ok;
}

// ---------------------------------------------------------------------------
// Gaussian mixture model.

struct ForegroundGaussian::Impl {
  cv::Ptr<cv::BackgroundSubtractorMOG2> mog;
  int cn = 1;
  Size roi;
};

ForegroundGaussian::ForegroundGaussian(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ForegroundGaussian::~ForegroundGaussian() = default;

Status ForegroundGaussian::create(Ch layout, CView<u8> first, Size roi, const GaussianModelParams& params,
                                  std::unique_ptr<ForegroundGaussian>* out) {
  if (Status st = check_model(out, layout, first, roi); !ok(st)) return st;
  const int cn = stride_of(layout);
  const GaussianModelParams& p = params;
  if (p.num_gauss < 1 || p.win_size < 1 || !(p.prior_back > 0 && p.prior_back <= 1) ||
      !(p.brightness_distortion >= 0 && p.brightness_distortion <= 1))
    return Status::RangeErr;
  try {
    auto m = std::make_unique<Impl>();
    m->cn = cn;
    m->roi = roi;
    const bool shadows = cn == 3 && p.shadow_bg != 0;
    m->mog = cv::createBackgroundSubtractorMOG2(p.win_size, 16, shadows);
    m->mog->setNMixtures(p.num_gauss);
    m->mog->setBackgroundRatio(p.prior_back);
    m->mog->setShadowThreshold(p.brightness_distortion);
    m->mog->setShadowValue(0);  // shadows are background
    cv::Mat mask(roi.height, roi.width, CV_8UC1);
    m->mog->apply(detail::as_mat(first, roi, cn), mask, 1.0);  // the first frame is the background
    *out = std::unique_ptr<ForegroundGaussian>(new ForegroundGaussian(std::move(m)));
  } catch (const cv::Exception&) {
    return Status::BadArgErr;
  } catch (const std::bad_alloc&) {
    return Status::MemAllocErr;
  }
  return Status::Ok;
}

Status ForegroundGaussian::process(CView<u8> src, View<u8> background, View<u8> mask, Size roi) {
  Impl& m = *impl_;
  if (Status st = check_views(roi, std::size_t(m.cn), src, CView<u8>(background)); !ok(st)) return st;
  if (Status st = check_views(roi, 1, mask); !ok(st)) return st;
  if (roi != m.roi) return Status::SizeErr;
  if (Status st = detail::cv_call(detail::as_mat(mask, roi, 1),
                                  [&](cv::Mat& out) { m.mog->apply(detail::as_mat(src, roi, m.cn), out); });
      !ok(st))
    return st;
  return detail::cv_call(detail::as_mat(background, roi, m.cn),
                         [&](cv::Mat& out) { m.mog->getBackgroundImage(out); });
}

}  // namespace prim
