#include "common/primitives/vision.h"

#include "common/primitives/detail/cv_bridge.h"

#include <opencv2/imgproc.hpp>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace prim {

using detail::as_mat;

namespace {
// Runs of non-zero pixels, labelled with union-find over provisional labels
// given in scan order. A group's first pixel starts a run that meets no
// earlier run, so it gets the smallest provisional label of its group; uniting
// towards the smaller root keeps that label as the root, and numbering the
// roots in increasing order numbers the groups in order of first pixel.
struct Run {
  int begin, end;  // [begin, end) in the row
  int label;       // provisional label
};

int find_root(std::vector<int>& parent, int a) {
  while (parent[std::size_t(a)] != a) {
    parent[std::size_t(a)] = parent[std::size_t(parent[std::size_t(a)])];
    a = parent[std::size_t(a)];
  }
  return a;
}
void unite(std::vector<int>& parent, int a, int b) {
  a = find_root(parent, a);
  b = find_root(parent, b);
  if (a < b) parent[std::size_t(b)] = a;
  else if (b < a) parent[std::size_t(a)] = b;
}

// Bits of the non-zero pixels of a row, 64 pixels a word, tail bits clear.
void nonzero_bits(const u8* p, int w, std::vector<std::uint64_t>& bits) {
  bits.assign(std::size_t(w + 63) / 64 + 1, 0);  // one spare word ends every scan
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
    const auto zero = std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))));
    bits[std::size_t(x >> 6)] |= (~zero & 0xFFFFu) << (x & 63);
  }
  for (; x < w; ++x) bits[std::size_t(x >> 6)] |= std::uint64_t(p[x] != 0) << (x & 63);
}

// First position at or after x whose bit is set (set = true) or clear; the
// spare word past the row guarantees a clear bit.
template <bool set>
int next_bit(const std::vector<std::uint64_t>& bits, int x, int w) {
  std::size_t i = std::size_t(x >> 6);
  std::uint64_t word = (set ? bits[i] : ~bits[i]) & (~std::uint64_t(0) << (x & 63));
  while (word == 0) {
    if (++i >= bits.size()) return w;
    word = set ? bits[i] : ~bits[i];
  }
  return std::min(w, int(i * 64) + __builtin_ctzll(word));
}

// Calls f(t) for every run t of the row above (swept from *q, which moves
// on) that touches the run [x, e): begin < e + reach and end > x - reach.
template <class F>
void touching(const Run*& q, const Run* q_end, int x, int e, int reach, F f) {
  while (q < q_end && q->end <= x - reach) ++q;
  for (const Run* t = q; t < q_end && t->begin < e + reach; ++t) f(*t);
}

// Runs and provisional labels of a band of rows, labelled on its own.
struct Band {
  std::vector<Run> runs;
  std::vector<int> row_start;  // first run of each row, rows + 1 entries
  std::vector<int> parent;
  std::vector<std::uint64_t> bits;

  void find_runs(CView<u8> img, int rows, int width, int reach) {
    runs.clear();
    parent.clear();
    row_start.assign(std::size_t(rows) + 1, 0);
    for (int y = 0; y < rows; ++y) {
      row_start[std::size_t(y)] = int(runs.size());
      // the previous row's runs, swept alongside (indices: runs grows)
      std::size_t q = y > 0 ? std::size_t(row_start[std::size_t(y - 1)]) : 0;
      const std::size_t q_end = std::size_t(row_start[std::size_t(y)]);
      nonzero_bits(img.row(y), width, bits);
      for (int x = next_bit<true>(bits, 0, width); x < width; x = next_bit<true>(bits, x, width)) {
        const int e = next_bit<false>(bits, x, width);
        int label = -1;
        const Run* above = runs.data() + q;
        touching(above, runs.data() + q_end, x, e, reach, [&](const Run& t) {
          if (label < 0) label = find_root(parent, t.label);
          else unite(parent, label, t.label);
        });
        q = std::size_t(above - runs.data());
        if (label < 0) {
          label = int(parent.size());
          parent.push_back(label);
        }
        runs.push_back({x, e, label});
        x = e;
      }
    }
    row_start[std::size_t(rows)] = int(runs.size());
  }

  const Run* row_begin(int y) const { return runs.data() + row_start[std::size_t(y)]; }

  void write(View<u8> img, int rows, const int* final_label) const {
    for (int y = 0; y < rows; ++y) {
      u8* d = img.row(y);
      for (const Run* r = row_begin(y); r < row_begin(y + 1); ++r)
        std::memset(d + r->begin, final_label[r->label], std::size_t(r->end - r->begin));
    }
  }
};

// Bands are labelled in parallel, each with labels after those of the bands
// above it, so the scan order of provisional labels holds across the image;
// the seams between bands are then united.
struct Labeller {
  static constexpr int kMinBandRows = 64;
  std::vector<Band> bands;
  std::vector<int> parent, offset;

  int run(View<u8> img, Size roi, int min_label, int max_label, int reach) {
    const int nb = std::max(1, std::min(num_threads(), roi.height / kMinBandRows));
    bands.resize(std::size_t(nb));
    auto first_row = [&](int b) { return int(s64(roi.height) * b / nb); };
    for_rows(nb, 1, [&](int b0, int b1) {
      for (int b = b0; b < b1; ++b)
        bands[std::size_t(b)].find_runs(img.at(0, first_row(b)), first_row(b + 1) - first_row(b), roi.width, reach);
    });
    offset.assign(std::size_t(nb) + 1, 0);
    for (int b = 0; b < nb; ++b) offset[std::size_t(b) + 1] = offset[std::size_t(b)] + int(bands[std::size_t(b)].parent.size());
    parent.resize(std::size_t(offset[std::size_t(nb)]));
    for (int b = 0; b < nb; ++b) {
      const int off = offset[std::size_t(b)];
      const auto& local = bands[std::size_t(b)].parent;
      for (std::size_t i = 0; i < local.size(); ++i) parent[std::size_t(off) + i] = off + local[i];
    }
    for (int b = 1; b < nb; ++b) {
      const Band& up = bands[std::size_t(b - 1)];
      const Band& down = bands[std::size_t(b)];
      const int last = first_row(b) - first_row(b - 1) - 1;
      const int up_off = offset[std::size_t(b) - 1], down_off = offset[std::size_t(b)];
      const Run* q = up.row_begin(last);
      for (const Run* r = down.row_begin(0); r < down.row_begin(1); ++r)
        touching(q, up.row_begin(last + 1), r->begin, r->end, reach,
                 [&](const Run& t) { unite(parent, up_off + t.label, down_off + r->label); });
    }
    const int groups = number(min_label, max_label);
    for_rows(nb, 1, [&](int b0, int b1) {
      for (int b = b0; b < b1; ++b)
        bands[std::size_t(b)].write(img.at(0, first_row(b)), first_row(b + 1) - first_row(b),
                                    parent.data() + offset[std::size_t(b)]);
    });
    return groups;
  }

  // Replaces every provisional label by its final number, from min_label in
  // root order and capped at max_label; returns the group count. Parents are
  // never above their child, so a child's parent holds its final number already.
  int number(int min_label, int max_label) {
    int groups = 0;
    for (std::size_t i = 0; i < parent.size(); ++i) {
      const int p = parent[i];
      parent[i] = p == int(i) ? std::min(min_label + groups++, max_label) : parent[std::size_t(p)];
    }
    return groups;
  }
};
}  // namespace

Status label_markers(View<u8> img, Size roi, int min_label, int max_label, Connectivity conn, int* count) {
  if (!count) return Status::NullPtrErr;
  if (Status st = check_views(roi, 1, img); !ok(st)) return st;
  if (min_label < 1 || max_label > 255 || min_label > max_label) return Status::RangeErr;
  try {
    thread_local Labeller lab;
    *count = lab.run(img, roi, min_label, max_label, conn == Connectivity::Eight ? 1 : 0);
  } catch (const std::bad_alloc&) {
    return Status::MemAllocErr;
  }
  return Status::Ok;
}

Status canny(CView<s16> dx, CView<s16> dy, View<u8> dst, Size roi, f32 low, f32 high) {
  if (Status st = check_views(roi, 2, dx, dy); !ok(st)) return st;
  if (Status st = check_views(roi, 1, dst); !ok(st)) return st;
  if (!(low >= 0) || !(high >= low)) return Status::RangeErr;
  return detail::cv_call(as_mat(dst, roi, 1), [&](cv::Mat& out) {
    cv::Canny(as_mat(dx, roi, 1), as_mat(dy, roi, 1), out, f64(low), f64(high), true);
  });
}

template <class T>
Status update_motion_history(CView<T> sil, View<f32> mhi, Size roi, f32 timestamp, f32 duration) {
  if (Status st = check_views(roi, sizeof(T), sil); !ok(st)) return st;
  if (Status st = check_views(roi, sizeof(f32), mhi); !ok(st)) return st;
  if (!(duration >= 0)) return Status::RangeErr;
  const f32 oldest = timestamp - duration;
  for (int y = 0; y < roi.height; ++y) {
    const T* s = sil.row(y);
    f32* h = mhi.row(y);
    for (int x = 0; x < roi.width; ++x) h[x] = s[x] != T(0) ? timestamp : (h[x] < oldest ? 0.f : h[x]);
  }
  return Status::Ok;
}

Size match_result_size(Size img, Size tpl, MatchShape shape) {
  switch (shape) {
    case MatchShape::Valid: return {img.width - tpl.width + 1, img.height - tpl.height + 1};
    case MatchShape::Same: return img;
    case MatchShape::Full: return {img.width + tpl.width - 1, img.height + tpl.height - 1};
  }
  return {0, 0};
}

namespace {
// One channel of the image, zero-padded for the shape, as float.
cv::Mat padded_channel(const cv::Mat& img, int channel, Size tpl, MatchShape shape) {
  cv::Mat ch;
  cv::extractChannel(img, ch, channel);
  ch.convertTo(ch, CV_32F);
  if (shape == MatchShape::Valid) return ch;
  const int l = shape == MatchShape::Full ? tpl.width - 1 : tpl.width / 2;
  const int t = shape == MatchShape::Full ? tpl.height - 1 : tpl.height / 2;
  const int r = shape == MatchShape::Full ? tpl.width - 1 : tpl.width - 1 - tpl.width / 2;
  const int b = shape == MatchShape::Full ? tpl.height - 1 : tpl.height - 1 - tpl.height / 2;
  cv::Mat out;
  cv::copyMakeBorder(ch, out, t, b, l, r, cv::BORDER_CONSTANT, cv::Scalar(0));
  return out;
}

template <class T, Ch L>
Status match(CView<T> img, Size is, CView<T> tpl, Size ts, View<f32> dst, MatchShape shape, bool sqdiff) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(is, S * sizeof(T), img); !ok(st)) return st;
  if (Status st = check_views(ts, S * sizeof(T), tpl); !ok(st)) return st;
  const Size rs = match_result_size(is, ts, shape);
  if (rs.width <= 0 || rs.height <= 0) return Status::SizeErr;
  if (Status st = check_views(rs, S * sizeof(f32), dst); !ok(st)) return st;
  try {
    const cv::Mat im = as_mat(img, is, S), tm = as_mat(tpl, ts, S);
    for (int c = 0; c < work_of(L); ++c) {
      const cv::Mat pi = padded_channel(im, c, ts, shape);
      cv::Mat pt;
      cv::extractChannel(tm, pt, c);
      pt.convertTo(pt, CV_32F);
      // Plain correlations: sum I T and, with a template of ones, sum I^2.
      cv::Mat it, ii;
      cv::matchTemplate(pi, pt, it, cv::TM_CCORR);
      cv::matchTemplate(pi.mul(pi), cv::Mat::ones(pt.size(), CV_32F), ii, cv::TM_CCORR);
      const f64 tt = cv::sum(pt.mul(pt))[0];
      for (int y = 0; y < rs.height; ++y) {
        const f32* a = it.ptr<f32>(y);
        const f32* b = ii.ptr<f32>(y);
        f32* d = dst.row(y);
        for (int x = 0; x < rs.width; ++x) {
          const f64 i2 = std::max(0.0, f64(b[x]));
          const f64 norm = std::sqrt(i2 * tt);
          const f64 num = sqdiff ? std::max(0.0, i2 - 2 * f64(a[x]) + tt) : f64(a[x]);
          d[x * S + c] = norm > 0 ? f32(num / norm) : (sqdiff && num > 0 ? std::numeric_limits<f32>::infinity() : 0.f);
        }
      }
    }
  } catch (const cv::Exception&) {
    return Status::BadArgErr;
  }
  return Status::Ok;
}
}  // namespace

template <class T, Ch L>
Status sqr_distance_norm(CView<T> img, Size is, CView<T> tpl, Size ts, View<f32> dst, MatchShape shape) {
  return match<T, L>(img, is, tpl, ts, dst, shape, true);
}
template <class T, Ch L>
Status cross_corr_norm(CView<T> img, Size is, CView<T> tpl, Size ts, View<f32> dst, MatchShape shape) {
  return match<T, L>(img, is, tpl, ts, dst, shape, false);
}

template Status update_motion_history<u8>(CView<u8>, View<f32>, Size, f32, f32);
template Status update_motion_history<u16>(CView<u16>, View<f32>, Size, f32, f32);
template Status update_motion_history<f32>(CView<f32>, View<f32>, Size, f32, f32);
#define PRIM_MATCH(T, L)                                                                    \
  template Status sqr_distance_norm<T, L>(CView<T>, Size, CView<T>, Size, View<f32>, MatchShape); \
  template Status cross_corr_norm<T, L>(CView<T>, Size, CView<T>, Size, View<f32>, MatchShape);
PRIM_MATCH(u8, Ch::C1)
PRIM_MATCH(u8, Ch::C3)
PRIM_MATCH(u8, Ch::AC4)
PRIM_MATCH(f32, Ch::C1)
PRIM_MATCH(f32, Ch::C3)
PRIM_MATCH(f32, Ch::AC4)

}  // namespace prim
