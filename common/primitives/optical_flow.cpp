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

Status PyramidLayerDown::run(CView<u8> src, Size ss, View<u8> dst, Size ds) {
  if (Status st = check_views(ss, 1, src); !ok(st)) return st;
  if (Status st = check_views(ds, 1, dst); !ok(st)) return st;
  if (ds.width > ss.width || ds.height > ss.height) return Status::SizeErr;
  const int r = int(taps_.size()) / 2;
  // Horizontal pass into rows_, then per output row the vertical pass of the
  // two source rows it interpolates, then the horizontal interpolation.
  rows_.resize(std::size_t(ss.width) * std::size_t(ss.height + 1));
  for (int y = 0; y < ss.height; ++y) {
    const u8* s = src.row(y);
    f32* h = &rows_[std::size_t(y) * std::size_t(ss.width)];
    for (int x = 0; x < ss.width; ++x) {
      f32 acc = 0;
      for (int k = -r; k <= r; ++k) acc += taps_[std::size_t(k + r)] * s[std::clamp(x + k, 0, ss.width - 1)];
      h[x] = acc;
    }
  }
  f32* col = &rows_[std::size_t(ss.width) * std::size_t(ss.height)];  // one smoothed row
  auto smoothed_row = [&](int y, f32* out) {
    for (int x = 0; x < ss.width; ++x) out[x] = 0;
    for (int k = -r; k <= r; ++k) {
      const f32 t = taps_[std::size_t(k + r)];
      const f32* h = &rows_[std::size_t(std::clamp(y + k, 0, ss.height - 1)) * std::size_t(ss.width)];
      for (int x = 0; x < ss.width; ++x) out[x] += t * h[x];
    }
  };
  std::vector<f32> upper(std::size_t(ss.width));
  const f64 fx = f64(ss.width) / ds.width, fy = f64(ss.height) / ds.height;
  int have = -2;  // source rows held: have (in upper) and have + 1 (in col)
  for (int y = 0; y < ds.height; ++y) {
    const f64 sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, f64(ss.height - 1));
    const int y0 = std::min(int(sy), ss.height - 2 < 0 ? 0 : ss.height - 2);
    const f32 wy = f32(sy - y0);
    const int y1 = std::min(y0 + 1, ss.height - 1);
    if (have != y0) {
      if (have + 1 == y0) std::swap_ranges(col, col + ss.width, upper.begin());
      else smoothed_row(y0, upper.data());
      smoothed_row(y1, col);
      have = y0;
    }
    u8* d = dst.row(y);
    for (int x = 0; x < ds.width; ++x) {
      const f64 sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, f64(ss.width - 1));
      const int x0 = std::min(int(sx), std::max(0, ss.width - 2));
      const int x1 = std::min(x0 + 1, ss.width - 1);
      const f32 wx = f32(sx - x0);
      const f32 top = upper[std::size_t(x0)] + wx * (upper[std::size_t(x1)] - upper[std::size_t(x0)]);
      const f32 bot = col[x0] + wx * (col[x1] - col[x0]);
      d[x] = sat_round<u8>(top + wy * (bot - top));
    }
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
