// Image pyramids with any reduction rate and pyramidal Lucas-Kanade flow.

#include "common/primitives/vision.h"

#include <algorithm>
#include <cmath>

namespace prim {

Status Pyramid::create(int levels, Size roi, f32 rate, std::unique_ptr<Pyramid>* out) {
  if (!out) return Status::NullPtrErr;
  if (Status st = check_size(roi); !ok(st)) return st;
  if (levels < 0 || !(rate > 1 && rate <= 10)) return Status::RangeErr;
  auto p = std::make_unique<Pyramid>();
  p->levels = levels;
  p->rate = rate;
  p->level.resize(std::size_t(levels) + 1);
  p->level[0].roi = roi;
  for (std::size_t i = 1; i < p->level.size(); ++i) {
    const Size prev = p->level[i - 1].roi;
    Size& s = p->level[i].roi;
    s.width = std::max(1, int(std::ceil(f64(prev.width) / rate)));
    s.height = std::max(1, int(std::ceil(f64(prev.height) / rate)));
  }
  *out = std::move(p);
  return Status::Ok;
}

Status PyramidLayerDown::create(Size roi, f32 rate, const s16* kernel, int kernel_size, Interp interp,
                                std::unique_ptr<PyramidLayerDown>* out) {
  if (!out || !kernel) return Status::NullPtrErr;
  if (Status st = check_size(roi); !ok(st)) return st;
  if (!(rate > 1 && rate <= 10)) return Status::RangeErr;
  if (kernel_size < 1 || kernel_size % 2 == 0) return Status::MaskSizeErr;
  if (interp != Interp::Linear) return Status::InterpolationErr;
  s32 sum = 0;
  for (int i = 0; i < kernel_size; ++i) sum += kernel[i];
  if (sum == 0) return Status::DivisorErr;
  auto l = std::make_unique<PyramidLayerDown>();
  for (int i = 0; i < kernel_size; ++i) l->taps_.push_back(f32(kernel[i]) / f32(sum));
  *out = std::move(l);
  return Status::Ok;
}

namespace {
// out[i] += t * in[i]: a loop over distinct rows, as vector code.
void accumulate(f32* __restrict out, const f32* __restrict in, f32 t, int count) {
  for (int i = 0; i < count; ++i) out[i] += t * in[i];
}
// The same for three rows at once, each output value read and written once.
void accumulate3(f32* __restrict out, const f32* __restrict a, const f32* __restrict b, const f32* __restrict c,
                 const f32* t, int count) {
  const f32 ta = t[0], tb = t[1], tc = t[2];
  for (int i = 0; i < count; ++i) out[i] += ta * a[i] + tb * b[i] + tc * c[i];
}
// out[i] = sum over j < m of t[j] * rows[j][i].
void filter_rows(f32* out, const f32* const* rows, const f32* t, int m, int count) {
  for (int i = 0; i < count; ++i) out[i] = 0;
  int j = 0;
  for (; j + 3 <= m; j += 3) accumulate3(out, rows[j], rows[j + 1], rows[j + 2], t + j, count);
  for (; j < m; ++j) accumulate(out, rows[j], t[j], count);
}
}  // namespace

Status PyramidLayerDown::run(CView<u8> src, Size ss, View<u8> dst, Size ds) {
  if (Status st = check_views(ss, 1, src); !ok(st)) return st;
  if (Status st = check_views(ds, 1, dst); !ok(st)) return st;
  if (ds.width > ss.width || ds.height > ss.height) return Status::SizeErr;
  // Smoothing and linear resampling are both linear, so each output pixel is
  // one filter of n + 1 taps along each axis over the source: the kernel at
  // the lower of the two source pixels it lies between, weighted by 1 - w,
  // plus the kernel at the upper one weighted by w. Each output row is first
  // filtered down the columns of the source (rows clamped at the edges),
  // then along that row at each output column (columns clamped).
  const int n = int(taps_.size()), r = n / 2, m = n + 1;
  auto coefficients = [&](f32 wt, f32* c) {
    for (int j = 0; j < m; ++j)
      c[j] = (j < n ? (1 - wt) * taps_[std::size_t(j)] : 0.f) + (j > 0 ? wt * taps_[std::size_t(j - 1)] : 0.f);
  };
  const f64 fx = f64(ss.width) / ds.width, fy = f64(ss.height) / ds.height;
  columns_.resize(std::size_t(ds.width));
  weights_.resize(std::size_t(ds.width) * std::size_t(m));
  for (int x = 0; x < ds.width; ++x) {
    const f64 sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, f64(ss.width - 1));
    const int x0 = std::min(int(sx), std::max(0, ss.width - 2));
    columns_[std::size_t(x)] = x0 - r;
    coefficients(f32(sx - x0), &weights_[std::size_t(x) * std::size_t(m)]);
  }
  // With a whole reduction (a width that is a multiple of the output's) every
  // output column has the same filter, a fixed number of columns further:
  // the row is then filtered at every start in that span, as contiguous
  // loops, and read at each output column's start.
  const int stride = ds.width > 1 ? columns_[1] - columns_[0] : 1;
  bool uniform = stride > 0;
  for (int x = 1; uniform && x < ds.width; ++x)
    uniform = columns_[std::size_t(x)] == columns_[0] + x * stride &&
              std::equal(weights_.begin(), weights_.begin() + m, weights_.begin() + std::ptrdiff_t(x) * m);
  const std::size_t w = std::size_t(ss.width);
  const int span = uniform ? (ds.width - 1) * stride + 1 : 0;
  rows_.resize(w + std::size_t(span) + std::size_t(ds.width));
  f32* column = rows_.data();
  f32* starts = column + w;                // the filter at each start of the span
  f32* out = starts + span;                // the output row before rounding
  // The source rows as floats, each converted once while the filters of
  // successive output rows take it: m rows held, row i in slot i mod m.
  held_.resize(w * std::size_t(m));
  held_rows_.assign(std::size_t(m), -1);
  auto source_row = [&](int i) {
    const std::size_t slot = std::size_t(i % m);
    f32* row = &held_[slot * w];
    if (held_rows_[slot] != i) {
      const u8* s = src.row(i);
      for (std::size_t x = 0; x < w; ++x) row[x] = f32(s[x]);
      held_rows_[slot] = i;
    }
    return static_cast<const f32*>(row);
  };
  taps_taken_.resize(std::size_t(m));
  rows_taken_.resize(std::size_t(m));
  f32* cy = taps_taken_.data();
  const f32** taken = rows_taken_.data();
  for (int y = 0; y < ds.height; ++y) {
    const f64 sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, f64(ss.height - 1));
    const int y0 = std::min(int(sy), std::max(0, ss.height - 2));
    coefficients(f32(sy - y0), cy);
    for (int j = 0; j < m; ++j) taken[j] = source_row(std::clamp(y0 - r + j, 0, ss.height - 1));
    filter_rows(column, taken, cy, m, ss.width);
    auto filtered = [&](int first, const f32* cx) {
      f32 acc = 0;
      for (int j = 0; j < m; ++j) acc += cx[j] * column[std::clamp(first + j, 0, ss.width - 1)];
      return acc;
    };
    if (uniform) {
      const int f0 = columns_[0];
      // Starts whose filter lies inside the row: [lo, hi) of the span.
      const int lo = std::clamp(-f0, 0, span), hi = std::clamp(ss.width - m - f0 + 1, lo, span);
      for (int p = 0; p < lo; ++p) starts[p] = filtered(f0 + p, weights_.data());
      for (int j = 0; j < m; ++j) taken[j] = column + f0 + j + lo;
      filter_rows(starts + lo, taken, weights_.data(), m, hi - lo);
      for (int p = hi; p < span; ++p) starts[p] = filtered(f0 + p, weights_.data());
      for (int x = 0; x < ds.width; ++x) out[x] = starts[std::ptrdiff_t(x) * stride];
    } else {
      for (int x = 0; x < ds.width; ++x)
        out[x] = filtered(columns_[std::size_t(x)], &weights_[std::size_t(x) * std::size_t(m)]);
    }
    u8* d = dst.row(y);
    for (int x = 0; x < ds.width; ++x) d[x] = sat_rint_unsigned<u8>(out[x]);
  }
  return Status::Ok;
}

namespace {
// Bilinear sample of a level, borders replicated.
f32 sample(const PyramidLevel& l, f32 x, f32 y) {
  x = std::clamp(x, 0.f, f32(l.roi.width - 1));
  y = std::clamp(y, 0.f, f32(l.roi.height - 1));
  const int x0 = std::min(int(x), std::max(0, l.roi.width - 2));
  const int y0 = std::min(int(y), std::max(0, l.roi.height - 2));
  const int x1 = std::min(x0 + 1, l.roi.width - 1), y1 = std::min(y0 + 1, l.roi.height - 1);
  const f32 wx = x - f32(x0), wy = y - f32(y0);
  const u8* a = CView<u8>{l.ptr, l.step}.row(y0);
  const u8* b = CView<u8>{l.ptr, l.step}.row(y1);
  const f32 top = a[x0] + wx * f32(a[x1] - a[x0]);
  const f32 bot = b[x0] + wx * f32(b[x1] - b[x0]);
  return top + wy * (bot - top);
}
}  // namespace

Status OpticalFlowPyrLK::create(Size roi, int win_size, Hint, std::unique_ptr<OpticalFlowPyrLK>* out) {
  if (!out) return Status::NullPtrErr;
  if (Status st = check_size(roi); !ok(st)) return st;
  if (win_size < 1) return Status::RangeErr;
  *out = std::make_unique<OpticalFlowPyrLK>();
  return Status::Ok;
}

Status OpticalFlowPyrLK::track(const Pyramid& prev, const Pyramid& next, const PointF* prev_pts, PointF* next_pts,
                               s8* status, f32* error, int count, int win_size, int max_level, int max_iter,
                               f32 threshold) {
  if (!prev_pts || !next_pts || !status || !error) return Status::NullPtrErr;
  if (count < 0 || win_size < 1 || max_level < 0 || max_iter < 1 || !(threshold >= 0)) return Status::RangeErr;
  if (prev.level.size() != next.level.size()) return Status::SizeErr;
  const int top = std::min(max_level, int(prev.level.size()) - 1);
  for (int l = 0; l <= top; ++l) {
    const PyramidLevel& a = prev.level[std::size_t(l)];
    const PyramidLevel& b = next.level[std::size_t(l)];
    if (!a.ptr || !b.ptr) return Status::NullPtrErr;
    if (a.roi != b.roi) return Status::SizeErr;
  }
  const int h = std::max(1, win_size / 2);
  const std::size_t area = std::size_t(2 * h + 1) * std::size_t(2 * h + 1);
  ix_.resize(area);
  iy_.resize(area);
  patch_.resize(area);
  for (int i = 0; i < count; ++i) {
    f32 gx = 0, gy = 0;  // flow guess at the current level
    bool lost = false;
    for (int l = top; l >= 0; --l) {
      const PyramidLevel& a = prev.level[std::size_t(l)];
      const PyramidLevel& b = next.level[std::size_t(l)];
      const f32 sx = f32(a.roi.width) / f32(prev.level[0].roi.width);
      const f32 sy = f32(a.roi.height) / f32(prev.level[0].roi.height);
      const f32 px = prev_pts[i].x * sx, py = prev_pts[i].y * sy;
      // Window of the previous frame and its gradient.
      f64 gxx = 0, gxy = 0, gyy = 0;
      std::size_t k = 0;
      for (int v = -h; v <= h; ++v)
        for (int u = -h; u <= h; ++u, ++k) {
          const f32 x = px + f32(u), y = py + f32(v);
          patch_[k] = sample(a, x, y);
          ix_[k] = 0.5f * (sample(a, x + 1, y) - sample(a, x - 1, y));
          iy_[k] = 0.5f * (sample(a, x, y + 1) - sample(a, x, y - 1));
          gxx += f64(ix_[k]) * ix_[k];
          gxy += f64(ix_[k]) * iy_[k];
          gyy += f64(iy_[k]) * iy_[k];
        }
      const f64 det = gxx * gyy - gxy * gxy;
      if (!(det > 1e-6 * f64(area) * f64(area))) {
        lost = true;
        break;
      }
      for (int it = 0; it < max_iter; ++it) {
        f64 bx = 0, by = 0;
        k = 0;
        for (int v = -h; v <= h; ++v)
          for (int u = -h; u <= h; ++u, ++k) {
            const f32 diff = patch_[k] - sample(b, px + gx + f32(u), py + gy + f32(v));
            bx += f64(diff) * ix_[k];
            by += f64(diff) * iy_[k];
          }
        const f32 dx = f32((gyy * bx - gxy * by) / det), dy = f32((gxx * by - gxy * bx) / det);
        gx += dx;
        gy += dy;
        if (std::sqrt(dx * dx + dy * dy) < threshold) break;
      }
      if (l > 0) {
        const PyramidLevel& finer = prev.level[std::size_t(l - 1)];
        gx *= f32(finer.roi.width) / f32(a.roi.width);
        gy *= f32(finer.roi.height) / f32(a.roi.height);
      }
    }
    status[i] = lost ? 1 : 0;
    if (lost) {
      next_pts[i] = prev_pts[i];
      error[i] = 0;
      continue;
    }
    next_pts[i] = {prev_pts[i].x + gx, prev_pts[i].y + gy};
    const PyramidLevel& a = prev.level[0];
    const PyramidLevel& b = next.level[0];
    f64 err = 0;
    for (int v = -h; v <= h; ++v)
      for (int u = -h; u <= h; ++u)
        err += std::fabs(sample(a, prev_pts[i].x + f32(u), prev_pts[i].y + f32(v)) -
                         sample(b, next_pts[i].x + f32(u), next_pts[i].y + f32(v)));
    error[i] = f32(err / f64(area));
  }
  return Status::Ok;
}

}  // namespace prim
